#include "imaging/bmp_read.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/bmp.h"

namespace pw {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old form: 16-bit sizes, no compression field
constexpr std::uint32_t kInfoHeaderSize = 40;

std::string SizeText(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

BmpHeaderResult ReadBmpHeader(const std::uint8_t* data, std::size_t size) {
    BmpHeaderResult r;
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') {
        r.error = "It is not a BMP picture.";
        return r;
    }
    const std::uint32_t infoSize = getLe32(data + 14);
    BmpLayout& l = r.layout;
    std::int64_t width = 0, height = 0;
    if (infoSize == kCoreHeaderSize) {
        if (size < kFileHeaderSize + kCoreHeaderSize) {
            r.error = "Its header is cut short.";
            return r;
        }
        width = getLe16(data + 18);
        height = getLe16(data + 20);
        l.bitsPerPixel = static_cast<int>(getLe16(data + 24));
        l.compression = 0;
    } else if (infoSize >= kInfoHeaderSize) {
        if (size < kFileHeaderSize + kInfoHeaderSize) {
            r.error = "Its header is cut short.";
            return r;
        }
        width = static_cast<std::int32_t>(getLe32(data + 18));
        height = static_cast<std::int32_t>(getLe32(data + 22));
        l.bitsPerPixel = static_cast<int>(getLe16(data + 28));
        l.compression = getLe32(data + 30);
    } else {
        r.error = "Its header is of a kind this program does not know.";
        return r;
    }
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        r.error = "Its size (" + SizeText(width, height) + ") is no picture size.";
        return r;
    }
    l.width = static_cast<int>(width);
    l.topDown = height < 0;
    l.height = static_cast<int>(height < 0 ? -height : height);
    l.dataOffset = getLe32(data + 10);
    if (l.dataOffset < kFileHeaderSize + infoSize) {
        r.error = "Its pixel data would start inside its header.";
        return r;
    }
    l.stride = (static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.bitsPerPixel) + 31) / 32 * 4;
    return r;
}

std::uint64_t BmpRowBytesHeld(const BmpLayout& l, std::uint64_t fileSize, int row) {
    if (row < 0 || row >= l.height) return 0;
    const std::uint64_t stored = l.topDown ? static_cast<std::uint64_t>(row) : static_cast<std::uint64_t>(l.height - 1 - row);
    const std::uint64_t start = l.dataOffset + stored * l.stride;
    if (start >= fileSize) return 0;  // rows in any order: a bottom-up file keeps its lower rows
    return std::min(l.stride, fileSize - start);
}

BmpCopyResult CopyBmpPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride) {
    BmpCopyResult r;
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) {
        r.problem = header.error;
        return r;
    }
    const BmpLayout& l = header.layout;
    if (!l.is8BitUncompressed()) {
        r.problem = l.compression != 0 ? "It is compressed; only uncompressed 8-bit pictures can be imported."
                                       : "It has " + std::to_string(l.bitsPerPixel) +
                                             " bits per pixel; only uncompressed 8-bit pictures can be imported.";
        return r;
    }
    if (l.width != w || l.height != h || w <= 0 || h <= 0) {
        r.problem = "It is " + SizeText(l.width, l.height) + " pixels; the frame is " + SizeText(w, h) + ".";
        return r;
    }

    for (int row = 0; row < h; ++row) {
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(w), BmpRowBytesHeld(l, file.size(), row)));
        if (n == 0) continue;
        const std::uint64_t stored = l.topDown ? static_cast<std::uint64_t>(row) : static_cast<std::uint64_t>(h - 1 - row);
        std::memcpy(target + static_cast<std::size_t>(row) * targetStride, file.data() + l.dataOffset + stored * l.stride, n);
        r.pixelsCopied += n;
    }
    const std::uint64_t all = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (r.pixelsCopied == all) {
        r.status = BmpCopyResult::Status::Copied;
    } else {
        r.status = BmpCopyResult::Status::Partial;
        r.problem = "The file ends inside its pixel rows: " + std::to_string(r.pixelsCopied) + " of the " +
                    std::to_string(all) + " pixels were in it; the others keep their old values.";
    }
    return r;
}

namespace {

const std::string kNotBmp = "It is not a BMP picture.";
const std::string kNeither = "It is neither a BMP nor a PNG picture.";

// Why a PNG was refused, in the words a BMP that is not 8-bit gets.
std::string PngProblem(const std::string& error) {
    if (error == "not an 8-bit indexed PNG")
        return "It is a PNG that is not 8-bit indexed; only uncompressed 8-bit pictures can be imported.";
    return "It is not a PNG picture this program can read (" + error + ").";
}

}  // namespace

BmpCopyResult CopyIndexedPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride) {
    if (!LooksLikePng(file)) {
        BmpCopyResult r = CopyBmpPixels(file, w, h, target, targetStride);
        if (r.problem == kNotBmp) r.problem = kNeither;
        return r;
    }
    BmpCopyResult r;
    const PngReadResult png = ReadIndexedPng(file);
    if (!png.ok()) {
        r.problem = PngProblem(png.error);
        return r;
    }
    const IndexedImage& img = png.image;
    if (img.width != w || img.height != h || w <= 0 || h <= 0) {
        r.problem = "It is " + SizeText(img.width, img.height) + " pixels; the frame is " + SizeText(w, h) + ".";
        return r;
    }
    const auto rowBytes = static_cast<std::size_t>(w);
    for (int row = 0; row < h; ++row)
        std::memcpy(target + static_cast<std::size_t>(row) * targetStride,
                    img.pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    r.pixelsCopied = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    r.status = BmpCopyResult::Status::Copied;
    return r;
}

IndexedPictureResult ReadIndexedPicture(const Bytes& file, std::vector<int>* rowPixelsHeld) {
    IndexedPictureResult r;
    if (rowPixelsHeld) rowPixelsHeld->clear();
    if (LooksLikePng(file)) {
        PngReadResult png = ReadIndexedPng(file);
        if (!png.ok()) {
            r.error = PngProblem(png.error);
            return r;
        }
        r.image = std::move(png.image);
        if (rowPixelsHeld) rowPixelsHeld->assign(static_cast<std::size_t>(r.image.height), r.image.width);
        return r;
    }
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) {
        r.error = header.error == kNotBmp ? kNeither : header.error;
        return r;
    }
    const BmpLayout& l = header.layout;
    if (l.width > kMaxPngSide || l.height > kMaxPngSide ||
        static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.height) > kMaxPngPixels) {
        r.error = "It is " + SizeText(l.width, l.height) + " pixels, too large a picture.";
        return r;
    }
    IndexedImage& img = r.image;
    img.width = l.width;
    img.height = l.height;
    img.pixels.assign(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height), 0);
    const BmpCopyResult copy = CopyBmpPixels(file, l.width, l.height, img.pixels.data(), static_cast<std::size_t>(l.width));
    const bool partAllowed = rowPixelsHeld && copy.status == BmpCopyResult::Status::Partial;
    if (!copy.complete() && !partAllowed) {
        r.image = {};
        r.error = copy.problem;
        return r;
    }
    // The colour table follows the info header: 4 bytes (blue, green, red, 0) an entry, or 3 in
    // the old core form; as many entries as the header says are used, 256 when it says 0.
    const std::uint32_t infoSize = getLe32(file.data() + 14);
    const bool core = infoSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    std::size_t entries = 256;
    if (!core) {
        const std::uint32_t used = getLe32(file.data() + 46);
        if (used > 0 && used < 256) entries = used;
    }
    const std::uint64_t table = 14 + std::uint64_t{infoSize};
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint64_t at = table + i * entrySize;
        if (at + 3 > l.dataOffset || at + 3 > file.size()) break;
        const std::uint8_t* c = file.data() + at;
        img.colours[i] = Rgb{c[2], c[1], c[0]};
    }
    if (rowPixelsHeld) {
        rowPixelsHeld->resize(static_cast<std::size_t>(l.height));
        for (int row = 0; row < l.height; ++row)
            (*rowPixelsHeld)[static_cast<std::size_t>(row)] = static_cast<int>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(l.width), BmpRowBytesHeld(l, file.size(), row)));
    }
    return r;
}

}  // namespace pw
