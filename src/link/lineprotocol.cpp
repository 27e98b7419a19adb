/*
 * Splits the collector's byte stream into three kinds of event: text lines, fixed-size measurement
 * frames written into a ring of slots, and GSM marker bytes. A partial line or frame is kept
 * across calls.
 */
#include "lineprotocol.h"

namespace {
constexpr uint8_t frameStart = 0xAA;
constexpr uint8_t frameTag = 0x57;  // 'W'
}

void LineProtocol::resetFrames()
{
    for (auto &slot : ring_)
        slot.fill(0);
    frameSlot_ = 0;
    frameIndex_ = -1;
}

void LineProtocol::clearPartial()
{
    line_.clear();
    discardingLine_ = false;
    frameIndex_ = -1;
}

bool LineProtocol::takeFrameByte(uint8_t byte, Events &events)
{
    auto &slot = ring_[size_t(frameSlot_)];
    slot[size_t(frameIndex_)] = byte;
    ++frameIndex_;
    line_.clear();
    // A byte after 0xAA that is not 'W' ends the frame attempt, and that byte is lost rather than
    // read as text.
    if (slot[0] != frameStart || slot[1] != frameTag) {
        frameIndex_ = -1;
        return false;
    }
    if (frameIndex_ < frameSize)
        return false;
    // Back to idle after a frame, so that frames sent back to back are all
    // received and the byte after a frame is read as ordinary input.
    frameIndex_ = -1;
    // The slot is not advanced here. That is left to the listener, so the next frame may overwrite
    // this one.
    events.frameReceived(frameSlot_);
    return true;
}

qsizetype LineProtocol::feed(const char *data, qsizetype size, Events &events)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = uint8_t(data[i]);
        if (frameIndex_ >= 0) {
            takeFrameByte(byte, events);
            continue;
        }
        if (byte == frameStart) {
            ring_[size_t(frameSlot_)][0] = byte;
            frameIndex_ = 1;
            // A frame start discards any partial line.
            line_.clear();
            continue;
        }
        if (byte == '\r' || byte == '\n') {
            discardingLine_ = false;
            if (line_.isEmpty())
                continue;
            const QByteArray line = std::exchange(line_, QByteArray());
            if (events.lineReceived(line))
                return i + 1;
            continue;
        }
        // Marker bytes are reported and still kept in the line text.
        if (byte == 3)
            events.gsmMarker(true);
        else if (byte == 4)
            events.gsmMarker(false);
        if (discardingLine_)
            continue;
        // A line that reaches maxLineLength is dropped at its next byte, and everything up to CR
        // or LF is skipped. The terminator then yields nothing, because the line is empty.
        if (line_.size() >= maxLineLength) {
            line_.clear();
            discardingLine_ = true;
            ++droppedLongLines_;
            continue;
        }
        line_.append(char(byte));
    }
    return size;
}
