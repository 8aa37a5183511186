#include "imaging/picture.h"


#include <cstdio>
#include <cstring>

#include "base/file_io.h"
#include "imaging/picture_readers.h"
#include "imaging/png_io.h"
#include "imaging/png_memory.h"

namespace pw {

Result<void> CheckPictureBudget(std::uint64_t w, std::uint64_t h, std::uint64_t bytesPerPixel,
                                std::uint64_t alreadyDecoded) {
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w == 0 || h == 0) return Failure("Its size (" + size + ") is no picture size.");
    if (w > static_cast<std::uint64_t>(kMaxPictureSide) || h > static_cast<std::uint64_t>(kMaxPictureSide) ||
        w * h > kMaxPicturePixels)
        return Failure("It is " + size + " pixels, larger than the " + std::to_string(kMaxPictureSide) + " x " +
                       std::to_string(kMaxPicturePixels / kMaxPictureSide) + " this program reads.");
    if (alreadyDecoded + w * h * bytesPerPixel > kMaxPictureDecodedBytes)
        return Failure("Its frames together are more than the " + std::to_string(kMaxPictureDecodedBytes >> 20) +
                       " MB this program reads of one picture.");
    return {};
}

namespace {

enum class Format { Png, Bmp, Jpeg, Gif, Unknown };

Format Sniff(const std::uint8_t* d, std::size_t n) {
    if (LooksLikePng(d, n)) return Format::Png;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return Format::Bmp;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
    if (n >= 6 && std::memcmp(d, "GIF8", 4) == 0 && (d[4] == '7' || d[4] == '9') && d[5] == 'a') return Format::Gif;
    return Format::Unknown;
}

const char* kUnknown = "It is not a picture this program reads (PNG, BMP, JPEG or GIF).";

// One PNG read from memory: `header` only reads up to the picture's header.
PictureResult ReadPng(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    Picture p;
    PngMemory ctx;
    ctx.data = data;
    ctx.size = size;
    ctx.fallback = "damaged";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngMemoryError, PngMemoryWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        return Failure("There is not enough memory to read it.");
    }
    // Everything that outlives a longjmp is set up before setjmp and only filled after it.
    std::vector<png_bytep> rows;
    Bytes profile;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure(std::string("It is a damaged PNG picture (") + ctx.message + ").");
    }
    // An ICC profile is a few kilobytes; a huge compressed one is refused, not inflated.
    png_set_chunk_malloc_max(png, 4u << 20);
    png_set_read_fn(png, &ctx, PngMemoryRead);
    png_read_info(png, info);
    p.format = "PNG";
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    if (const auto fits = CheckPictureBudget(w, h, palette ? 1 : 4); !fits) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure(fits.error());
    }
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        p.kind = palette ? Picture::Kind::Indexed : Picture::Kind::Rgba;
        p.indexBits = palette ? depth : 0;
        return p;
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep iccData = nullptr;
    png_uint_32 iccSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &iccData, &iccSize) == PNG_INFO_iCCP && iccData)
        profile.assign(iccData, iccData + iccSize);

    std::size_t bytesPerPixel = 4;
    p.alpha.fill(255);
    if (palette) {
        p.kind = Picture::Kind::Indexed;
        p.indexBits = depth;
        bytesPerPixel = 1;
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &plte, &entries) == PNG_INFO_PLTE)
            for (int i = 0; i < entries && i < 256; ++i) p.colours[i] = {plte[i].red, plte[i].green, plte[i].blue};
        png_bytep trans = nullptr;
        int transCount = 0;
        if (png_get_tRNS(png, info, &trans, &transCount, nullptr) == PNG_INFO_tRNS && trans)
            for (int i = 0; i < transCount && i < 256; ++i) p.alpha[i] = trans[i];
        if (depth < 8) png_set_packing(png);
    } else {
        p.kind = Picture::Kind::Rgba;
        png_set_expand(png);  // grey below 8 bits to 8, a tRNS colour to alpha
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * bytesPerPixel)
        png_error(png, "unexpected row layout");
    p.frames.resize(1);
    Bytes& pixels = p.frames[0].pixels;
    pixels.assign(static_cast<std::size_t>(w) * h * bytesPerPixel, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * bytesPerPixel;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!profile.empty()) ApplyIccProfile(profile.data(), profile.size(), p);
    return p;
}

}  // namespace

bool LooksLikePicture(const std::uint8_t* data, std::size_t size) { return Sniff(data, size) != Format::Unknown; }

PictureResult ReadPngPicture(const std::uint8_t* data, std::size_t size) { return ReadPng(data, size, false); }

PictureInfoResult InfoOfHead(const PictureResult& head) {
    if (!head) return Failure(head.error());
    return PictureInfo{head->format, head->width, head->height, head->indexed8()};
}

PictureInfoResult ReadPngInfo(const std::uint8_t* data, std::size_t size) { return InfoOfHead(ReadPng(data, size, true)); }

PictureResult ReadPicture(const std::uint8_t* data, std::size_t size) {
    switch (Sniff(data, size)) {
    case Format::Png: return ReadPngPicture(data, size);
    case Format::Bmp: return ReadBmpPicture(data, size);
    case Format::Jpeg: return ReadJpegPicture(data, size);
    case Format::Gif: return ReadGifPicture(data, size);
    case Format::Unknown: break;
    }
    return Failure(kUnknown);
}

PictureInfoResult ReadPictureInfo(const std::uint8_t* data, std::size_t size) {
    switch (Sniff(data, size)) {
    case Format::Png: return ReadPngInfo(data, size);
    case Format::Bmp: return ReadBmpInfo(data, size);
    case Format::Jpeg: return ReadJpegInfo(data, size);
    case Format::Gif: return ReadGifInfo(data, size);
    case Format::Unknown: break;
    }
    return Failure(kUnknown);
}

PictureResult ReadPictureFile(const std::string& path) {
    ReadResult read = ReadWholeFile(path, kMaxPictureFileBytes);
    if (!read.ok()) return Failure(read.error());
    PictureResult r = ReadPicture(read.value());
    if (!r.ok()) return Failure(path + ": " + r.error());
    return r;
}

Bytes FrameRgba(const Picture& p, std::size_t frame) {
    if (frame >= p.frames.size()) return {};
    const Bytes& src = p.frames[frame].pixels;
    if (p.kind == Picture::Kind::Rgba) return src;
    Bytes out(src.size() * 4);
    for (std::size_t i = 0; i < src.size(); ++i) {
        const Rgb c = p.colours[src[i]];
        out[i * 4] = c.r;
        out[i * 4 + 1] = c.g;
        out[i * 4 + 2] = c.b;
        out[i * 4 + 3] = p.alpha[src[i]];
    }
    return out;
}

const std::vector<std::string>& PictureFileExtensions() {
    static const std::vector<std::string> kExtensions = {"png", "bmp", "jpg", "jpeg", "jpe", "gif"};
    return kExtensions;
}

}  // namespace pw
