#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "imaging/png_io.h"

namespace pw {

// BMP files larger than this are not read: no picture of a game frame comes near it.
constexpr std::uint64_t kMaxBmpFileBytes = std::uint64_t{256} << 20;

// What a BMP file's headers say about its pixel rows.
struct BmpLayout {
    int width = 0;
    int height = 0;        // rows in the image, always positive
    bool topDown = false;  // a negative height in the file: the first stored row is the top one
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;  // 0: none
    std::uint32_t dataOffset = 0;   // where the first stored row starts
    std::uint64_t stride = 0;       // bytes of one stored row, padded to a multiple of 4
    bool is8BitUncompressed() const { return bitsPerPixel == 8 && compression == 0; }
};

using BmpHeaderResult = Result<BmpLayout>;

// Reads the file header and the info header (the 40-byte form and its longer successors, or the
// old 12-byte core form). Fails for anything that is not a BMP with a sane size and data offset.
BmpHeaderResult ReadBmpHeader(const std::uint8_t* data, std::size_t size);
inline BmpHeaderResult ReadBmpHeader(const Bytes& file) { return ReadBmpHeader(file.data(), file.size()); }

// Bytes of image row `row` (0 = the top row) that a file of `fileSize` bytes holds of its stored
// row: from 0 (the file ends before the row) to the layout's stride (the whole row, padding
// included).
std::uint64_t BmpRowBytesHeld(const BmpLayout& layout, std::uint64_t fileSize, int row);

// Pixels copied into a frame. A file that ends inside its rows gives what it holds: the rest of
// the frame keeps its values, and `problem` says so.
struct PixelCopy {
    std::uint64_t pixelsCopied = 0;
    std::string problem;  // plain words for the user when the copy is not whole; empty when it is
    // A non-fatal oddity of a picture read whole (frames lost to damage after the first, a colour
    // profile left out), said beside a copy that was made; empty when there is none.
    std::string warning;
    bool complete() const { return problem.empty(); }
};
// The copy, or why nothing was copied (in plain words for the user).
using PixelCopyResult = Result<PixelCopy>;
// Why a copy is not whole: why nothing was copied, or what a cut file lacked; empty when whole.
inline std::string CopyProblem(const PixelCopyResult& copy) { return copy ? copy->problem : copy.error(); }
// An import's copy as a step of an edit: a failure, saying why, when not one pixel was copied.
inline Result<void> Imported(const PixelCopyResult& copy) {
    if (copy && copy->pixelsCopied > 0) return {};
    const std::string problem = CopyProblem(copy);
    return Failure(problem.empty() ? "Nothing was imported." : problem);
}

// Copies the pixels of an 8-bit uncompressed BMP of exactly w x h pixels into `target`, a top-down
// image whose rows are `targetStride` bytes apart. The rows are read where the header puts them:
// from its data offset, bottom-up or top-down as its height's sign says, padded rows of the
// header's width. Pixel values are taken as they stand; the file's colour table is not looked at.
PixelCopyResult CopyBmpPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride);

// CopyBmpPixels for a BMP, and the same for an 8-bit indexed PNG (told apart by the PNG
// signature): the PNG's stored indices are copied exactly. A PNG that is not 8-bit indexed, or is
// damaged, or of another size, is refused and nothing is copied; its size is compared from its
// header, before its pixels are decoded.
PixelCopyResult CopyIndexedPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride);

struct PictureSize {
    int width = 0;
    int height = 0;
};
// The size, or in plain words as the import says them why the picture cannot be read.
using PictureHeaderResult = Result<PictureSize>;

// The size in the header of an 8-bit uncompressed BMP or an 8-bit indexed PNG, read without
// touching its pixels, so that a picture of the wrong size is refused before any pixel memory is
// taken. Anything the header alone shows cannot be imported is an error here.
PictureHeaderResult ReadIndexedPictureHeader(const Bytes& file);

using IndexedPictureResult = Result<IndexedImage>;

// A whole 8-bit picture, indices and colours, from a BMP (8-bit uncompressed; colours from its
// colour table) or an 8-bit indexed PNG. Pictures beyond the limits of every picture (picture.h)
// are refused.
// A BMP that ends inside its rows is refused too (before its pixel memory is taken), unless
// `rowPixelsHeld` is given: it is then read as far as it goes, the pixels it lacks are 0, and
// rowPixelsHeld[r] says how many pixels from the start of row r (0 = top) came from the file, as
// CopyBmpPixels takes them (the picture's width for every row of a whole file).
IndexedPictureResult ReadIndexedPicture(const Bytes& file, std::vector<int>* rowPixelsHeld = nullptr);

}  // namespace pw
