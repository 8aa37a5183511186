// Any bytes as a picture to import, BMP or PNG, through every reader the imports use: the header
// reader, the whole-picture reader and the pixel copy must stay inside the file and the target,
// copy nothing from what they refuse, agree with one another on the size, and refuse a picture of
// another size than the frame. A BMP that reads as 8-bit uncompressed is exported and read back;
// an indexed PNG that reads whole is written again by our encoder and read back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/bmp.h"
#include "imaging/bmp_read.h"
#include "imaging/palette.h"
#include "imaging/png_io.h"

namespace {

constexpr std::uint8_t kOld = 0x5A;
constexpr std::uint64_t kMaxCheckedPixels = 1u << 16;  // larger pictures are only header-checked

// The pixel copy into a w x h frame; returns what it copied when it copied everything.
std::vector<std::uint8_t> Check(const pw::Bytes& file, int w, int h, bool indexed) {
    const std::size_t stride = static_cast<std::size_t>(w) + 3;  // room past each row must stay put
    std::vector<std::uint8_t> target(stride * static_cast<std::size_t>(h), kOld);
    const pw::PixelCopyResult r = indexed ? pw::CopyIndexedPixels(file, w, h, target.data(), stride)
                                          : pw::CopyBmpPixels(file, w, h, target.data(), stride);
    const std::uint64_t all = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    for (int row = 0; row < h; ++row)
        for (std::size_t i = static_cast<std::size_t>(w); i < stride; ++i)
            if (target[static_cast<std::size_t>(row) * stride + i] != kOld) std::abort();
    if (!r) {  // refused: nothing copied
        if (r.error().empty()) std::abort();
        if (std::any_of(target.begin(), target.end(), [](std::uint8_t b) { return b != kOld; })) std::abort();
        return {};
    }
    if (r->pixelsCopied > all) std::abort();
    if (!r->complete()) {  // cut short
        if (r->pixelsCopied == all) std::abort();
        return {};
    }
    if (r->pixelsCopied != all) std::abort();
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < h; ++row)
        pixels.insert(pixels.end(), target.begin() + static_cast<std::ptrdiff_t>(row * stride),
                      target.begin() + static_cast<std::ptrdiff_t>(row * stride + static_cast<std::size_t>(w)));
    return pixels;
}

void CheckBmpLayout(const pw::Bytes& file) {
    const pw::BmpHeaderResult header = pw::ReadBmpHeader(file);
    if (!header.ok()) return;
    const pw::BmpLayout& l = header.value();
    if (l.width <= 0 || l.height <= 0 || l.stride < (static_cast<std::uint64_t>(l.width) * l.bitsPerPixel + 7) / 8)
        std::abort();
    if (static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.height) > kMaxCheckedPixels) return;
    const std::vector<std::uint8_t> pixels = Check(file, l.width, l.height, false);
    // A whole 8-bit file round-trips through our own writer.
    if (!pixels.empty() && l.is8BitUncompressed() && l.width <= 0xFFFF && l.height <= 0xFFFF) {
        const auto block = pw::MakeBmpHeaderBlock(pw::Palette256{});
        pw::Bytes out(block.begin(), block.end());
        pw::BuildBmpImage(out, l.width, l.height, pixels.data());
        if (Check(out, l.width, l.height, false) != pixels) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (std::size_t{1} << 22)) return 0;
    const pw::Bytes file(data, data + size);
    const bool png = pw::LooksLikePng(file);
    if (!png) CheckBmpLayout(file);

    // The header's size is the size every other reader finds.
    const pw::PictureHeaderResult header = pw::ReadIndexedPictureHeader(file);
    if (header.ok() && (header->width <= 0 || header->height <= 0)) std::abort();
    if (!header.ok() && (header->width != 0 || header->height != 0)) std::abort();
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(header->width) * static_cast<std::uint64_t>(header->height);
    if (header.ok() && pixelCount <= kMaxCheckedPixels) {
        const pw::IndexedPictureResult whole = pw::ReadIndexedPicture(file);
        if (whole.ok()) {
            const pw::IndexedImage& img = whole.value();
            if (img.width != header->width || img.height != header->height || img.pixels.size() != pixelCount) std::abort();
            // The copy into a frame of that size gives the same indices.
            if (Check(file, img.width, img.height, true) != std::vector<std::uint8_t>(img.pixels.begin(), img.pixels.end()))
                std::abort();
            if (png) {
                pw::Bytes again;
                if (!pw::EncodeIndexedPng(img.width, img.height, img.pixels.data(), static_cast<std::size_t>(img.width),
                                          img.colours, again)
                         .ok())
                    std::abort();
                const pw::PngReadResult back = pw::ReadIndexedPng(again);
                if (!back.ok() || back->pixels != img.pixels || back->colours != img.colours) std::abort();
            }
        }
    }
    // Against a small frame size taken from the input, which mostly will not match: a picture
    // whose header gives another size is refused, whatever its pixels.
    if (size >= 2) {
        const int w = 1 + data[size - 1] % 16, h = 1 + data[size - 2] % 16;
        const bool other = header.ok() && (header->width != w || header->height != h);
        const std::vector<std::uint8_t> copied = Check(file, w, h, true);
        if (other && !copied.empty()) std::abort();
    }
    return 0;
}
