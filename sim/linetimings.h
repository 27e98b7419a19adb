#pragma once

// How a simulated serial line between the program and a device behaves.
// A real line carries 46 080 bytes/s at 460800 bps (8N1); the device looks at
// what it has received only now and then and takes a moment to answer.
struct LineTimings
{
    static constexpr int lineRate = 46080;

    int bytesPerSecond = lineRate;  // both directions; 0: bytes pass at once
    int devicePollMs = 20;          // the device reads its input this often; 0: as it arrives
    int answerDelayMs = 2;          // from reading a request to the first byte of the answer

    // Everything at once, for tests that only need speed.
    static LineTimings instant() { return {0, 0, 0}; }
    bool isInstant() const { return bytesPerSecond == 0 && devicePollMs == 0 && answerDelayMs == 0; }
};
