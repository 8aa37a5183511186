#pragma once
// An animation's frames one at a time, for whatever shows them in order (the thumbnailer, the image
// plugin): the memory of one frame whatever the header claims, and only the frames asked for are
// decoded. The editor's document (fli_document.h) keeps every frame instead, for editing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/pixel_buffer.h"
#include "base/result.h"
#include "fli/fli_document.h"
#include "imaging/palette.h"

namespace pw {

class FliFrameStream {
public:
    FliFrameStream() = default;

    // A stream over the `size` bytes at `data`, which must stay there while the stream is used. An
    // error, worded as a load words it, when the header cannot be read.
    static Result<FliFrameStream> Open(const std::uint8_t* data, std::size_t size);

    const FliHeader& header() const { return header_; }
    int frameCount() const { return header_.frames; }
    int width() const { return header_.width; }
    int height() const { return header_.height; }
    std::size_t frameBytes() const { return pixels_.size(); }
    // Milliseconds from one frame to the next (FliSpeedMs).
    std::uint32_t speedMs() const { return FliSpeedMs(header_.magic, header_.speed); }
    // Whether a frame follows the last one: the ring frame that takes a looping animation back to
    // its first. Found from the frame sizes alone.
    bool hasRingFrame() const { return ringFrame_; }

    // Decodes the next frame over the one before (frame 1 over black). An error says in which frame
    // the animation is damaged; the frame keeps what was decoded of it, and every later call fails
    // the same way. An error too past the last frame.
    Result<void> next();
    // Makes frame k (1-based) the current one, decoding from frame 1 again when k lies before it.
    Result<void> seek(int k);
    // Back to before frame 1.
    void rewind();

    // The current frame's number, 0 before the first next().
    int frame() const { return frame_; }
    // Its width x height pixels, rows top-down.
    const std::uint8_t* pixels() const { return pixels_.data(); }
    // The colours the file has set up to the current frame; nullptr while it has set none.
    const Palette256* colours() const { return coloursSet_ ? &colours_ : nullptr; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    FliHeader header_;
    bool ringFrame_ = false;
    PixelBytes pixels_;
    Palette256 colours_{};
    bool coloursSet_ = false;
    std::size_t pos_ = 128;
    int frame_ = 0;
    std::string damage_;
};

}  // namespace pw
