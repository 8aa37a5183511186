/*
 * Decodes an FLI/FLC animation held in memory one frame at a time into a single frame-sized
 * buffer. Open parses the header, allocates width × height bytes, and walks the frame chain once
 * to learn whether a ring frame follows. next decodes the chunk at pos_ over the previous frame.
 * seek replays from frame 1 after rewind when asked to go back. Damage is sticky: once next fails,
 * damage_ holds its message and every later next or forward seek repeats it until rewind clears
 * it.
 */
#include "fli/fli_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/little_endian.h"

namespace pw {
namespace {

// Walks frameCount frames by their size fields (skipping prefix chunks) and tells whether one more
// frame header follows them.
bool RingFrameFollows(const std::uint8_t* data, std::size_t size, int frameCount) {
    // Frames start after the 128-byte file header; k counts frame chunks passed, so the walk ends
    // true only at the header of frame frameCount + 1.
    std::size_t pos = 128;
    for (int k = 0; k <= frameCount;) {
        // Testing pos > size first keeps size - pos from wrapping; a chunk needs 6 bytes for its
        // size and type.
        if (pos > size || size - pos < 6) return false;
        const std::uint32_t chunkSize = getLe32(data + pos);
        const std::uint32_t type = getLe16(data + pos + 4);
        if (type == kFliFrameMagic) {
            if (k == frameCount) return true;
            if (chunkSize < 16) return false;
            ++k;
        } else if ((type & 0xFF00) != 0xF100 || chunkSize < 6) {
            return false;
        }
        pos += chunkSize;
    }
    return false;
}

}  // namespace

Result<FliFrameStream> FliFrameStream::Open(const std::uint8_t* data, std::size_t size) {
    const Result<FliHeader> header = ParseFliHeader(data, size);
    if (!header) return Failure(header.error());
    FliFrameStream s;
    s.data_ = data;
    s.size_ = size;
    s.header_ = header.value();
    try {
        // Multiplying in size_t keeps width × height from overflowing int.
        s.pixels_ = PixelBytes(static_cast<std::size_t>(s.header_.width) * static_cast<std::size_t>(s.header_.height));
    } catch (const std::bad_alloc&) {
        return Failure("There is not enough memory for one frame of this animation.");
    }
    s.ringFrame_ = RingFrameFollows(data, size, s.header_.frames);
    return s;
}

Result<void> FliFrameStream::next() {
    if (!damage_.empty()) return Failure(damage_);
    if (frame_ >= header_.frames) return Failure("The animation has no frame after frame " + std::to_string(frame_) + ".");
    const int k = frame_ + 1;
    bool set = false;
    const char* err = DecodeFliFrameAt(data_, size_, pos_, pixels_.data(), header_.width, header_.height, colours_, set);
    coloursSet_ = coloursSet_ || set;
    // frame_ advances even on error, so frame() names the damaged frame, whose pixels keep the
    // part that was decoded.
    frame_ = k;
    if (err) {
        damage_ = "The animation is damaged in frame " + std::to_string(k) + " of " +
                  std::to_string(header_.frames) + ": " + err + ".";
        return Failure(damage_);
    }
    return {};
}

Result<void> FliFrameStream::seek(int k) {
    if (k < 1 || k > header_.frames)
        return Failure("The animation has no frame " + std::to_string(k) + "; it has " +
                       std::to_string(header_.frames) + ".");
    // Rewinding clears damage_, so a frame before the damage can still be reached after an error.
    if (k < frame_) rewind();
    if (!damage_.empty()) return Failure(damage_);  // k lies at or past the damage
    while (frame_ < k)
        if (Result<void> r = next(); !r) return r;
    return {};
}

void FliFrameStream::rewind() {
    // Restores the state Open leaves: black pixels, no colours, the first frame at byte 128.
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    colours_ = Palette256{};
    coloursSet_ = false;
    pos_ = 128;
    frame_ = 0;
    damage_.clear();
}

}  // namespace pw
