#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/palette.h"

namespace pw {

// Pictures of any common kind as the readers below give them: either indexed (indices and the
// picture's own colours) or true colour (8-bit RGBA), with one or more frames.
//
// Budget: the pictures are art for game frames (at most 4096 x 4096), so a picture is refused
// when a side exceeds kMaxPictureSide, a frame exceeds kMaxPicturePixels, or all its frames
// together would decode into more than kMaxPictureDecodedBytes. Every check is made from the
// header, before any pixel memory is taken.
constexpr int kMaxPictureSide = 8192;
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{8192} * 4096;
constexpr std::uint64_t kMaxPictureDecodedBytes = std::uint64_t{512} << 20;
constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{256} << 20;

struct Picture {
    enum class Kind { Indexed, Rgba };
    struct Frame {
        Bytes pixels;     // Indexed: width x height indices; Rgba: width x height x 4 bytes (R, G, B, A)
        int delayMs = 0;  // how long the frame shows in an animation; 0 for a still picture
    };

    Kind kind = Kind::Rgba;
    std::string format;  // "PNG", "BMP", "JPEG" or "GIF"
    int width = 0;
    int height = 0;
    int indexBits = 0;    // Indexed: bits of one stored index in the file (1, 2, 4 or 8)
    Palette256 colours{};  // Indexed: the picture's own colours (sRGB), black where it gave none
    std::array<std::uint8_t, 256> alpha{};  // Indexed: each colour's opacity, 255 unless the file said less
    std::vector<Frame> frames;
    // A non-fatal oddity in plain words for the user, said beside the picture: frames lost to
    // damage after those read, a colour profile that was ignored. Empty when the file read cleanly.
    std::string problem;

    // An 8-bit indexed picture: its indices may already mean the game's colours.
    bool indexed8() const { return kind == Kind::Indexed && indexBits == 8; }
    std::size_t pixelCount() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// A picture read whole, or one sentence for the user on why not.
using PictureResult = Result<Picture>;

// What a picture's header says, without decoding its pixels.
struct PictureInfo {
    std::string format;
    int width = 0;
    int height = 0;
    bool indexed8 = false;  // an 8-bit indexed picture (BMP or PNG)
    int frames = 1;         // a GIF's frames, counted without decoding them (its data may still be damaged)
};
using PictureInfoResult = Result<PictureInfo>;
// What a reader's header-only pass found, as the facts ReadPictureInfo gives.
PictureInfoResult InfoOfHead(const PictureResult& head);

// Reads a PNG (every colour type and depth, interlaced or not, with transparency), a BMP (1, 4, 8,
// 16, 24 and 32 bits, bottom-up or top-down, 4- and 8-bit run-length encoded), a JPEG (grey,
// colour, CMYK; Huffman or arithmetic coded) or a GIF (every frame composed as a viewer shows it,
// with its delay) from memory, told apart by their first bytes. A picture stored turned (EXIF
// orientation) comes upright. An embedded ICC profile is applied, so the colours are sRGB (an
// indexed picture keeps its indices and gets converted colours; a PNG without a profile is
// converted as its gAMA chunk says). Lenient where viewers are: a GIF damaged after some frames
// gives those, a colour profile that cannot be used is left out, each with `problem` saying so.
// A file whose data is missing, or a damaged or hostile one, gives one sentence and no picture.
PictureResult ReadPicture(const std::uint8_t* data, std::size_t size);
inline PictureResult ReadPicture(const Bytes& file) { return ReadPicture(file.data(), file.size()); }

// Reads a picture file through the file layer, then as ReadPicture.
PictureResult ReadPictureFile(const std::string& path);

// Each frame of a picture as it is decoded: `facts` is the picture without frames (kind, size,
// colours), `pixels` the frame as Picture::Frame holds it, valid only during the call. A failure
// returned stops the reading and becomes its result.
using PictureFrameFn = std::function<Result<void>(const Picture& facts, const Bytes& pixels, int delayMs)>;

// Reads a picture as ReadPicture does, but hands each frame to `frame` as soon as it is decoded and
// keeps none, so that an animation of many frames never lies in memory whole: an animated GIF
// holds its screen and what a frame's disposal restores. The result is the picture's facts with
// no frames, and the problem ReadPicture would report. The budget of decoded frames together is
// the caller's.
PictureResult ReadPictureFrames(const std::uint8_t* data, std::size_t size, const PictureFrameFn& frame);

// The header alone: format, size, and whether it is 8-bit indexed. Fails as ReadPicture does for
// a file that is no picture or whose size is beyond the budget.
PictureInfoResult ReadPictureInfo(const std::uint8_t* data, std::size_t size);
inline PictureInfoResult ReadPictureInfo(const Bytes& file) { return ReadPictureInfo(file.data(), file.size()); }

// The picture's frame as 8-bit RGBA: an indexed frame through its colours and their opacity.
Bytes FrameRgba(const Picture& picture, std::size_t frame);
// The same for a frame's pixels given apart from the picture (as ReadPictureFrames gives them).
Bytes FrameRgba(const Picture& facts, const Bytes& pixels);

// The lower-case file name endings of every picture ReadPicture reads, for file lists.
const std::vector<std::string>& PictureFileExtensions();

// Whether the first bytes of a file are those of a picture kind the readers take.
bool LooksLikePicture(const std::uint8_t* data, std::size_t size);

// The budget check every reader makes before it allocates: fails with the reason unless a w x h
// frame of bytesPerPixel bytes fits beside `alreadyDecoded` bytes of earlier frames.
Result<void> CheckPictureBudget(std::uint64_t w, std::uint64_t h, std::uint64_t bytesPerPixel,
                               std::uint64_t alreadyDecoded = 0);

}  // namespace pw
