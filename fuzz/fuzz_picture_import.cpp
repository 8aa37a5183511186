// Any bytes as a BMP to import: the header reader and the pixel copy must stay inside the file and
// the target, copy nothing from what they refuse, and copy every pixel of a whole file. A file
// that reads as 8-bit uncompressed is imported at its own size, then exported and read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/bmp.h"
#include "imaging/bmp_read.h"
#include "imaging/palette.h"

namespace {

constexpr std::uint8_t kOld = 0x5A;

void Check(const pw::Bytes& file, int w, int h) {
    const std::size_t stride = static_cast<std::size_t>(w) + 3;  // room past each row must stay put
    std::vector<std::uint8_t> target(stride * static_cast<std::size_t>(h), kOld);
    const pw::BmpCopyResult r = pw::CopyBmpPixels(file, w, h, target.data(), stride);
    const std::uint64_t all = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (r.pixelsCopied > all) std::abort();
    for (int row = 0; row < h; ++row)
        for (std::size_t i = static_cast<std::size_t>(w); i < stride; ++i)
            if (target[static_cast<std::size_t>(row) * stride + i] != kOld) std::abort();
    switch (r.status) {
    case pw::BmpCopyResult::Status::Refused:
        if (r.pixelsCopied != 0 || r.problem.empty()) std::abort();
        if (std::any_of(target.begin(), target.end(), [](std::uint8_t b) { return b != kOld; })) std::abort();
        break;
    case pw::BmpCopyResult::Status::Partial:
        if (r.pixelsCopied == all || r.problem.empty()) std::abort();
        break;
    case pw::BmpCopyResult::Status::Copied:
        if (r.pixelsCopied != all || !r.problem.empty()) std::abort();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (std::size_t{1} << 22)) return 0;
    const pw::Bytes file(data, data + size);
    const pw::BmpHeaderResult header = pw::ReadBmpHeader(file);
    if (header.ok()) {
        const pw::BmpLayout& l = header.layout;
        if (l.width <= 0 || l.height <= 0 || l.stride < (static_cast<std::uint64_t>(l.width) * l.bitsPerPixel + 7) / 8)
            std::abort();
        if (static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.height) <= (1u << 16)) {
            Check(file, l.width, l.height);
            // A whole 8-bit file round-trips through our own writer.
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(l.width) * l.height, 0);
            if (l.is8BitUncompressed() &&
                pw::CopyBmpPixels(file, l.width, l.height, pixels.data(), static_cast<std::size_t>(l.width)).complete() &&
                l.width <= 0xFFFF && l.height <= 0xFFFF) {
                const auto block = pw::MakeBmpHeaderBlock(pw::Palette256{});
                pw::Bytes out(block.begin(), block.end());
                pw::BuildBmpImage(out, l.width, l.height, pixels.data());
                std::vector<std::uint8_t> back(pixels.size(), 0);
                if (!pw::CopyBmpPixels(out, l.width, l.height, back.data(), static_cast<std::size_t>(l.width)).complete() ||
                    back != pixels)
                    std::abort();
            }
        }
    }
    // And against a small frame size taken from the input, which mostly will not match.
    if (size >= 2) Check(file, 1 + data[size - 1] % 16, 1 + data[size - 2] % 16);
    return 0;
}
