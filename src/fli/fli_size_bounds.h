#pragma once
// The size bounds of the FLC writer: what a line takes at least as a byte run, a byte delta or a
// word delta, found without planning it.
//
// Before a candidate is planned, a bound it cannot go below tells whether it can still win. Each
// pixel (or word) a packet must write costs a byte (two) in a literal, and a run of any length
// costs what the first two (byte run) or three (byte delta) pixels, or two words, cost there; so
// a chunk takes at least its headers plus one unit per pixel to write that is not the third (or
// fourth) of equal ones in a row. Counted eight bytes at a time.
#include <cstddef>
#include <cstdint>

namespace pw::fli_write {

// Byte run of one line: count byte, and the pixels that are not the third or later of equal ones.
std::size_t byteRunBound(const std::uint8_t* b, int w);

// Deltas have a second bound, for lines of short changes: the first packet's header and unit;
// then, per changed unit that differs from the one before, its byte (or word); and where that
// unit also follows an unchanged one, the packet it starts (a header) or the unchanged units a
// packet writes to reach it (a run cannot: the values differ), at most a header's worth. The
// larger of the two bounds holds.

// Byte delta of one line, from its first changed pixel `from` to `n` (count byte not included).
std::size_t byteDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int from, int n);

// Word delta of one line of `words` words (its count word included); `firstByte` and `changedBytes`:
// its first changed byte and its last plus one, as firstDiff and changedEnd give them (a change).
std::size_t wordDeltaBound(const std::uint8_t* a, const std::uint8_t* b, int words, int changedBytes, int firstByte);

}  // namespace pw::fli_write
