#include "imaging/bmp_read.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/bmp.h"
#include "imaging/picture_readers.h"

namespace pw {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old form: 16-bit sizes, no compression field
constexpr std::uint32_t kInfoHeaderSize = 40;

std::string SizeText(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Why an 8-bit uncompressed BMP is wanted, for one that is not.
std::string BmpKindProblem(const BmpLayout& l) {
    return l.compression != 0 ? "It is compressed; only uncompressed 8-bit pictures can be imported."
                              : "It has " + std::to_string(l.bitsPerPixel) +
                                    " bits per pixel; only uncompressed 8-bit pictures can be imported.";
}

}  // namespace

BmpHeaderResult ReadBmpHeader(const std::uint8_t* data, std::size_t size) {
    BmpLayout l;
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return Failure("It is not a BMP picture.");
    const std::uint32_t infoSize = getLe32(data + 14);
    std::int64_t width = 0, height = 0;
    if (infoSize == kCoreHeaderSize) {
        if (size < kFileHeaderSize + kCoreHeaderSize) return Failure("Its header is cut short.");
        width = getLe16(data + 18);
        height = getLe16(data + 20);
        l.bitsPerPixel = static_cast<int>(getLe16(data + 24));
        l.compression = 0;
    } else if (infoSize >= kInfoHeaderSize) {
        if (size < kFileHeaderSize + kInfoHeaderSize) return Failure("Its header is cut short.");
        width = static_cast<std::int32_t>(getLe32(data + 18));
        height = static_cast<std::int32_t>(getLe32(data + 22));
        l.bitsPerPixel = static_cast<int>(getLe16(data + 28));
        l.compression = getLe32(data + 30);
    } else {
        return Failure("Its header is of a kind this program does not know.");
    }
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return Failure("Its size (" + SizeText(width, height) + ") is no picture size.");
    }
    l.width = static_cast<int>(width);
    l.topDown = height < 0;
    l.height = static_cast<int>(height < 0 ? -height : height);
    l.dataOffset = getLe32(data + 10);
    if (l.dataOffset < kFileHeaderSize + infoSize) return Failure("Its pixel data would start inside its header.");
    l.stride = (static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.bitsPerPixel) + 31) / 32 * 4;
    return l;
}

std::uint64_t BmpRowBytesHeld(const BmpLayout& l, std::uint64_t fileSize, int row) {
    if (row < 0 || row >= l.height) return 0;
    const std::uint64_t stored = l.topDown ? static_cast<std::uint64_t>(row) : static_cast<std::uint64_t>(l.height - 1 - row);
    const std::uint64_t start = l.dataOffset + stored * l.stride;
    if (start >= fileSize) return 0;  // rows in any order: a bottom-up file keeps its lower rows
    return std::min(l.stride, fileSize - start);
}

PixelCopyResult CopyBmpPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride) {
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) return header.failure();
    const BmpLayout& l = header.value();
    if (!l.is8BitUncompressed()) return Failure(BmpKindProblem(l));
    if (l.width != w || l.height != h || w <= 0 || h <= 0)
        return Failure("It is " + SizeText(l.width, l.height) + " pixels; the frame is " + SizeText(w, h) + ".");

    PixelCopy r;
    for (int row = 0; row < h; ++row) {
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(w), BmpRowBytesHeld(l, file.size(), row)));
        if (n == 0) continue;
        const std::uint64_t stored = l.topDown ? static_cast<std::uint64_t>(row) : static_cast<std::uint64_t>(h - 1 - row);
        std::memcpy(target + static_cast<std::size_t>(row) * targetStride, file.data() + l.dataOffset + stored * l.stride, n);
        r.pixelsCopied += n;
    }
    const std::uint64_t all = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (r.pixelsCopied != all)
        r.problem = "The file ends inside its pixel rows: " + std::to_string(r.pixelsCopied) + " of the " +
                    std::to_string(all) + " pixels were in it; the others keep their old values.";
    return r;
}

namespace {

const std::string kNotBmp = "It is not a BMP picture.";
const std::string kNeither = "It is neither a BMP nor a PNG picture.";

// Why a PNG was refused, in the words a BMP that is not 8-bit gets. The PNG reader's own reasons
// are sentences already, but for its two short ones.
std::string PngProblem(const std::string& error) {
    if (error == "not an 8-bit indexed PNG")
        return "It is a PNG that is not 8-bit indexed; only uncompressed 8-bit pictures can be imported.";
    if (error == "not a PNG file") return "It is not a PNG picture this program can read (" + error + ").";
    return error;
}

}  // namespace

PictureHeaderResult ReadIndexedPictureHeader(const Bytes& file) {
    if (LooksLikePng(file)) {
        // The PNG reader's header pass: size (turned as it is shown) and kind, nothing decoded.
        const PictureInfoResult info = ReadPictureInfo(file);
        if (!info.ok()) return Failure(PngProblem(info.error()));
        if (!info->indexed8) return Failure(PngProblem("not an 8-bit indexed PNG"));
        return PictureSize{info->width, info->height};
    }
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) return Failure(header.error() == kNotBmp ? kNeither : header.error());
    if (!header->is8BitUncompressed()) return Failure(BmpKindProblem(header.value()));
    return PictureSize{header->width, header->height};
}


PixelCopyResult CopyIndexedPixels(const Bytes& file, int w, int h, std::uint8_t* target, std::size_t targetStride) {
    if (!LooksLikePng(file)) {
        PixelCopyResult r = CopyBmpPixels(file, w, h, target, targetStride);
        if (!r && r.error() == kNotBmp) return Failure(kNeither);
        return r;
    }
    // The header first: a picture of another size is refused before its pixels take any memory.
    const PictureHeaderResult header = ReadIndexedPictureHeader(file);
    if (!header.ok()) return header.failure();
    if (header->width != w || header->height != h || w <= 0 || h <= 0)
        return Failure("It is " + SizeText(header->width, header->height) + " pixels; the frame is " + SizeText(w, h) +
                       ".");
    const PngReadResult png = ReadIndexedPng(file);
    if (!png.ok()) return Failure(PngProblem(png.error()));
    const IndexedImage& img = png.value();
    if (img.width != w || img.height != h || w <= 0 || h <= 0)
        return Failure("It is " + SizeText(img.width, img.height) + " pixels; the frame is " + SizeText(w, h) + ".");
    const auto rowBytes = static_cast<std::size_t>(w);
    for (int row = 0; row < h; ++row)
        std::memcpy(target + static_cast<std::size_t>(row) * targetStride,
                    img.pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    PixelCopy r;
    r.pixelsCopied = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    return r;
}

IndexedPictureResult ReadIndexedPicture(const Bytes& file, std::vector<int>* rowPixelsHeld) {
    if (rowPixelsHeld) rowPixelsHeld->clear();
    if (LooksLikePng(file)) {
        PngReadResult png = ReadIndexedPng(file);
        if (!png.ok()) return Failure(PngProblem(png.error()));
        if (rowPixelsHeld) rowPixelsHeld->assign(static_cast<std::size_t>(png->height), png->width);
        return png;
    }
    const BmpHeaderResult header = ReadBmpHeader(file);
    if (!header.ok()) return Failure(header.error() == kNotBmp ? kNeither : header.error());
    const BmpLayout& l = header.value();
    if (const auto fits = CheckPictureBudget(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height), 1); !fits)
        return Failure(fits.error());
    // A whole picture is wanted: a file too short for its last stored row takes no pixel memory.
    // (A preview of what a cut file holds asks for its rows; its size is bounded above.)
    if (!rowPixelsHeld && l.is8BitUncompressed() &&
        std::uint64_t{l.dataOffset} + (static_cast<std::uint64_t>(l.height) - 1) * l.stride + static_cast<std::uint64_t>(l.width) >
            file.size())
        return Failure("The file ends inside its pixel rows.");
    IndexedImage img;
    img.width = l.width;
    img.height = l.height;
    img.pixels.assign(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height), 0);
    const PixelCopyResult copy = CopyBmpPixels(file, l.width, l.height, img.pixels.data(), static_cast<std::size_t>(l.width));
    if (!copy) return copy.failure();
    if (!copy->complete() && !rowPixelsHeld) return Failure(copy->problem);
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
    return img;
}

// ---- Every BMP kind, for pictures whose colours are to be matched ----

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

// One colour channel's place in a 16- or 32-bit pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // mask >> shift
    Channel() = default;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1u)) ++shift;
        max = m >> shift;
    }
    std::uint8_t get(std::uint32_t px, std::uint8_t absent) const {
        if (!max) return absent;
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>((px & mask) >> shift) * 255 + max / 2) / max);
    }
};

struct BmpKind {
    BmpLayout layout;
    std::uint32_t infoSize = 0;
};

// A BMP this program reads, or why it does not.
Result<BmpKind> ReadBmpKind(const std::uint8_t* data, std::size_t size) {
    BmpKind k;
    const BmpHeaderResult header = ReadBmpHeader(data, size);
    if (!header.ok()) return Failure(header.error());
    k.layout = header.value();
    k.infoSize = getLe32(data + 14);
    const BmpLayout& l = k.layout;
    const int bpp = l.bitsPerPixel;
    // The compression first: a BMP holding a JPEG or PNG gives no bit count of its own.
    const std::uint32_t c = l.compression;
    const bool fits = c == kBiRgb || (c == kBiRle8 && bpp == 8) || (c == kBiRle4 && bpp == 4) ||
                      ((c == kBiBitfields || c == kBiAlphaBitfields) && (bpp == 16 || bpp == 32));
    if (!fits)
        return Failure("It is a BMP picture compressed in a way this program does not read (method " + std::to_string(c) +
                       ").");
    const bool known = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (!known)
        return Failure("It is a BMP picture of " + std::to_string(bpp) + " bits per pixel, which this program does not read.");
    const auto budget = CheckPictureBudget(static_cast<std::uint64_t>(l.width), static_cast<std::uint64_t>(l.height),
                                           bpp <= 8 ? 1 : 4);
    if (!budget) return Failure(budget.error());
    return k;
}

// The colour table after the info header: `entries` of them at most, none beyond the pixel data.
void ReadColourTable(const std::uint8_t* data, std::size_t size, const BmpKind& k, Picture& p) {
    const bool core = k.infoSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    std::size_t entries = std::size_t{1} << k.layout.bitsPerPixel;
    if (!core) {
        const std::uint32_t used = getLe32(data + 46);
        if (used > 0 && used < entries) entries = used;
    }
    std::uint64_t table = 14 + std::uint64_t{k.infoSize};
    if (!core && k.infoSize == 40 && (k.layout.compression == kBiBitfields || k.layout.compression == kBiAlphaBitfields))
        table += k.layout.compression == kBiBitfields ? 12 : 16;
    for (std::size_t i = 0; i < entries && i < 256; ++i) {
        const std::uint64_t at = table + i * entrySize;
        if (at + 3 > k.layout.dataOffset || at + 3 > size) break;
        const std::uint8_t* c = data + at;
        p.colours[i] = Rgb{c[2], c[1], c[0]};
    }
}

// A run-length encoded picture of 8 or 4 bits a pixel. A run repeats one byte: 8-bit pixels take
// it whole, 4-bit ones its two halves in turn (high first). An absolute stretch is that many
// pixels as stored, padded to an even number of bytes. The stream must close with its
// end-of-picture code; pixels it skips (by an end of line or a delta) keep index 0.
std::string DecodeRle(const std::uint8_t* data, std::size_t size, const BmpLayout& l, Bytes& out) {
    const std::size_t w = static_cast<std::size_t>(l.width), h = static_cast<std::size_t>(l.height);
    const bool four = l.bitsPerPixel == 4;
    std::size_t pos = l.dataOffset, x = 0, y = 0;  // y counts stored rows
    auto put = [&](std::uint8_t v) {
        if (x < w && y < h) out[(l.topDown ? y : h - 1 - y) * w + x] = v;
        ++x;
    };
    // The n-th pixel of a stretch of bytes from `p`.
    auto pixel = [four](const std::uint8_t* p, std::size_t n) {
        return four ? static_cast<std::uint8_t>(n & 1 ? p[n / 2] & 0x0F : p[n / 2] >> 4) : p[n];
    };
    const std::string cut = "The file ends inside its pixel data.";
    for (;;) {
        if (pos > size || size - pos < 2) return cut;
        const std::uint8_t a = data[pos], b = data[pos + 1];
        pos += 2;
        if (a > 0) {
            // A run: never more steps than the row has room for.
            const std::size_t n = std::min<std::size_t>(a, x < w ? w - x : 0);
            for (std::size_t i = 0; i < n; ++i) put(pixel(&b, four ? i & 1 : 0));
            x += a - n;
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            return {};
        } else if (b == 2) {
            if (size - pos < 2) return cut;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            const std::size_t n = b, bytes = four ? (n + 1) / 2 : n, stored = bytes + (bytes & 1);
            if (size - pos < stored) return cut;
            for (std::size_t i = 0; i < n; ++i) put(pixel(data + pos, i));
            pos += stored;
        }
    }
}

}  // namespace

PictureInfoResult ReadBmpInfo(const std::uint8_t* data, std::size_t size) {
    const Result<BmpKind> read = ReadBmpKind(data, size);
    if (!read) return Failure(read.error());
    const BmpKind& k = read.value();
    return PictureInfo{"BMP", k.layout.width, k.layout.height,
                       k.layout.bitsPerPixel == 8 && (k.layout.compression == kBiRgb || k.layout.compression == kBiRle8)};
}

PictureResult ReadBmpPicture(const std::uint8_t* data, std::size_t size) {
    Picture p;
    const Result<BmpKind> read = ReadBmpKind(data, size);
    if (!read) return Failure(read.error());
    const BmpKind& k = read.value();
    const BmpLayout& l = k.layout;
    p.format = "BMP";
    p.width = l.width;
    p.height = l.height;
    p.alpha.fill(255);
    p.frames.resize(1);
    Bytes& px = p.frames[0].pixels;
    const std::size_t w = static_cast<std::size_t>(l.width), h = static_cast<std::size_t>(l.height);

    if (l.bitsPerPixel == 8 && l.compression == kBiRgb) {
        // The 8-bit picture as the import has always read it.
        IndexedPictureResult indexed = ReadIndexedPicture(Bytes(data, data + size));
        if (!indexed.ok()) return Failure(indexed.error());
        p.kind = Picture::Kind::Indexed;
        p.indexBits = 8;
        p.colours = indexed->colours;
        px = std::move(indexed->pixels);
    } else if (l.bitsPerPixel <= 8) {
        p.kind = Picture::Kind::Indexed;
        p.indexBits = l.bitsPerPixel;
        ReadColourTable(data, size, k, p);
        px.assign(w * h, 0);
        if (l.compression == kBiRle8 || l.compression == kBiRle4) {
            if (std::string why = DecodeRle(data, size, l, px); !why.empty()) return Failure(why);
        } else {
            if (l.dataOffset + l.stride * h > size) return Failure("The file ends inside its pixel rows.");
            const int bits = l.bitsPerPixel;
            const unsigned perByte = 8u / static_cast<unsigned>(bits), valueMask = (1u << bits) - 1u;
            for (std::size_t row = 0; row < h; ++row) {
                const std::uint8_t* src = data + l.dataOffset + (l.topDown ? row : h - 1 - row) * l.stride;
                std::uint8_t* dst = px.data() + row * w;
                for (std::size_t x = 0; x < w; ++x) {
                    const unsigned shift = static_cast<unsigned>(bits) * (perByte - 1 - static_cast<unsigned>(x % perByte));
                    dst[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & valueMask);
                }
            }
        }
    } else {
        p.kind = Picture::Kind::Rgba;
        if (l.dataOffset + l.stride * h > size) return Failure("The file ends inside its pixel rows.");
        Channel red, green, blue, alpha;
        if (l.compression == kBiBitfields || l.compression == kBiAlphaBitfields) {
            // The masks follow a 40-byte header, or are part of a longer one.
            const bool withAlpha = l.compression == kBiAlphaBitfields || k.infoSize >= 56;
            if (14 + 40 + (withAlpha ? 16u : 12u) > std::min<std::uint64_t>(size, l.dataOffset)) {
                return Failure("Its header is cut short.");
            }
            red = Channel(getLe32(data + 54));
            green = Channel(getLe32(data + 58));
            blue = Channel(getLe32(data + 62));
            if (withAlpha) alpha = Channel(getLe32(data + 66));
        } else if (l.bitsPerPixel == 16) {
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        }
        px.assign(w * h * 4, 0);
        const int bytes = l.bitsPerPixel / 8;
        for (std::size_t row = 0; row < h; ++row) {
            const std::uint8_t* src = data + l.dataOffset + (l.topDown ? row : h - 1 - row) * l.stride;
            std::uint8_t* dst = px.data() + row * w * 4;
            for (std::size_t x = 0; x < w; ++x, src += bytes, dst += 4) {
                if (bytes == 3 || (bytes == 4 && !red.max)) {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                    dst[3] = 255;  // the fourth byte of a plain 32-bit pixel is no opacity
                    continue;
                }
                const std::uint32_t v = bytes == 2 ? getLe16(src) : getLe32(src);
                dst[0] = red.get(v, 0);
                dst[1] = green.get(v, 0);
                dst[2] = blue.get(v, 0);
                dst[3] = alpha.get(v, 255);
            }
        }
    }

    // A profile embedded in a version 5 header: its place counts from the info header's start.
    if (k.infoSize >= 124 && getLe32(data + 14 + 56) == kProfileEmbedded) {
        const std::uint64_t at = 14 + std::uint64_t{getLe32(data + 14 + 112)};
        const std::uint64_t n = getLe32(data + 14 + 116);
        if (at + n > size || !ApplyIccProfile(data + at, static_cast<std::size_t>(n), p)) p.problem = kProfileIgnored;
    }
    return p;
}

}  // namespace pw
