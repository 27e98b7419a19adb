#pragma once

// What the bits of a record's alarm and state words mean, in the words the
// operator reads: one table for every place that names them.
namespace statbits {

constexpr int alarmBitCount = 11;   // alarm word bits 0..10
constexpr int stateBitCount = 11;   // state word bits 0..10

// "Авария двери" for alarm bit 1.
const char16_t *alarmText(int bit);
// "Дверь открыта" for state bit 0: what a set bit says.
const char16_t *stateText(int bit);

}  // namespace statbits
