#pragma once
// Pictures of every kind the picture readers take, written by our own code through the same
// libraries (libpng, libjpeg, giflib, Little CMS) and, for BMP, byte by byte.
#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "base/bytes.h"

namespace pw::test {

// A true-colour test picture: pixel (x, y) in RGBA.
using RgbaFn = std::function<void(int x, int y, std::uint8_t* rgba)>;

inline void Le16(Bytes& f, std::size_t at, std::uint32_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Le32(Bytes& f, std::size_t at, std::uint32_t v) {
    Le16(f, at, v & 0xFFFF);
    Le16(f, at + 2, v >> 16);
}

struct PngSpec {
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;     // palette pictures
    std::vector<std::uint8_t> trans;    // tRNS of a palette picture
    Bytes icc;                          // an iCCP chunk
    Bytes exif;                         // an eXIf chunk (a TIFF block, as ExifOrientation makes)
    double gamma = 0;                   // a gAMA chunk when not 0
};

inline PngSpec Png(int colorType, int depth) {
    PngSpec s;
    s.colorType = colorType;
    s.depth = depth;
    return s;
}

// `sample(x, y, channel)` gives each stored sample (0 .. 2^depth - 1).
inline Bytes WritePng(const PngSpec& s, int w, int h, const std::function<unsigned(int, int, int)>& sample) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), s.depth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trans.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(s.trans.data()), static_cast<int>(s.trans.size()), nullptr);
    if (!s.icc.empty())
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, s.icc.data(), static_cast<png_uint_32>(s.icc.size()));
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    if (!s.exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(s.exif.size()), const_cast<png_bytep>(s.exif.data()));
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(h), std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    std::vector<png_bytep> rowPtrs;
    for (int y = 0; y < h; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c);
                const int bitPos = (x * channels + c) * s.depth;
                if (s.depth == 16) {
                    row[static_cast<std::size_t>(bitPos / 8)] = static_cast<std::uint8_t>(v >> 8);
                    row[static_cast<std::size_t>(bitPos / 8 + 1)] = static_cast<std::uint8_t>(v);
                } else {
                    row[static_cast<std::size_t>(bitPos / 8)] |= static_cast<std::uint8_t>(v << (8 - s.depth - bitPos % 8));
                }
            }
        rowPtrs.push_back(row.data());
    }
    png_write_image(png, rowPtrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB profile with sRGB's primaries but linear tone curves: a stored 128 means half the light,
// which is 188 in sRGB.
inline Bytes LinearRgbProfile() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(linear);
    return out;
}

// A JPEG of 3 (RGB) or 1 (grey) components, optionally with an ICC profile, progressive or
// arithmetic-coded.
inline Bytes WriteJpeg(int w, int h, int components, const std::function<std::uint8_t(int, int, int)>& sample,
                       const Bytes& icc = {}, bool progressive = false, bool arithmetic = false) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (!icc.empty()) jpeg_write_icc_profile(&cinfo, icc.data(), static_cast<unsigned>(icc.size()));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w * components));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c) row[static_cast<std::size_t>(x * components + c)] = sample(x, y, c);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

struct GifFrameSpec {
    int left = 0, top = 0, w = 0, h = 0;
    int disposal = DISPOSAL_UNSPECIFIED;
    int delayCs = 10;
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
    std::vector<std::uint8_t> indices;  // w x h, rows top-down
};

// A GIF of the frames, with a global table of `colours` (RGB triples, a power of two of them).
inline Bytes WriteGif(int screenW, int screenH, const std::vector<GifColorType>& colours,
                      const std::vector<GifFrameSpec>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* d, int n) {
                                    auto* o = static_cast<Bytes*>(g->UserData);
                                    o->insert(o->end(), d, d + n);
                                    return n;
                                },
                                &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EGifPutScreenDesc(gif, screenW, screenH, 8, 0, map);
    for (const GifFrameSpec& f : frames) {
        GraphicsControlBlock gcb{f.disposal, false, f.delayCs, f.transparent};
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
        EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlaced, nullptr);
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        std::vector<int> order;
        if (f.interlaced) {
            for (int p = 0; p < 4; ++p)
                for (int y = kStart[p]; y < f.h; y += kStep[p]) order.push_back(y);
        } else {
            for (int y = 0; y < f.h; ++y) order.push_back(y);
        }
        for (const int y : order) {
            std::vector<GifPixelType> line(f.indices.begin() + y * f.w, f.indices.begin() + (y + 1) * f.w);
            EGifPutLine(gif, line.data(), f.w);
        }
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return out;
}

struct BmpPictureSpec {
    int bits = 24;             // 1, 4, 8, 16, 24 or 32
    bool topDown = false;
    bool rle8 = false;
    std::vector<std::uint32_t> masks;  // for BI_BITFIELDS with a version 4 header: R, G, B, A
};

inline BmpPictureSpec Bmp(int bits, bool topDown = false, bool rle8 = false, std::vector<std::uint32_t> masks = {}) {
    BmpPictureSpec s;
    s.bits = bits;
    s.topDown = topDown;
    s.rle8 = rle8;
    s.masks = std::move(masks);
    return s;
}

// A BMP: `value(x, y)` is the stored index (up to 8 bits) or 0xAARRGGBB (24 and 32 bits; 16 bits
// take the 5-5-5 form of it). Colour k of the table is TestTableColour(k).
inline std::uint32_t TestTableColour(int k) {
    return static_cast<std::uint32_t>((k * 37) & 255) << 16 | static_cast<std::uint32_t>((k * 91) & 255) << 8 |
           static_cast<std::uint32_t>(255 - k);
}
inline Bytes WriteBmp(const BmpPictureSpec& s, int w, int h, const std::function<std::uint32_t(int, int)>& value) {
    const bool v4 = !s.masks.empty();
    const std::uint32_t infoSize = v4 ? 108 : 40;
    const int tableEntries = s.bits <= 8 ? 1 << s.bits : 0;
    const std::size_t offset = 14 + infoSize + 4 * static_cast<std::size_t>(tableEntries);
    const std::size_t stride = (static_cast<std::size_t>(w) * s.bits + 31) / 32 * 4;
    Bytes pixels;
    if (s.rle8) {
        // Each row as runs of equal values (at most 255), then end of line; end of picture last.
        for (int r = 0; r < h; ++r) {
            const int y = s.topDown ? r : h - 1 - r;
            for (int x = 0; x < w;) {
                int n = 1;
                while (x + n < w && n < 255 && value(x + n, y) == value(x, y)) ++n;
                pixels.push_back(static_cast<std::uint8_t>(n));
                pixels.push_back(static_cast<std::uint8_t>(value(x, y)));
                x += n;
            }
            pixels.push_back(0);
            pixels.push_back(0);
        }
        pixels.push_back(0);
        pixels.push_back(1);
    } else {
        pixels.assign(stride * static_cast<std::size_t>(h), 0);
        for (int r = 0; r < h; ++r) {
            const int y = s.topDown ? r : h - 1 - r;
            std::uint8_t* row = pixels.data() + static_cast<std::size_t>(r) * stride;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = value(x, y);
                if (s.bits <= 8) {
                    const int bit = x * s.bits;
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - s.bits - bit % 8));
                } else if (s.bits == 16) {
                    const std::uint32_t p = ((v >> 19) & 31) << 10 | ((v >> 11) & 31) << 5 | ((v >> 3) & 31);
                    row[x * 2] = static_cast<std::uint8_t>(p);
                    row[x * 2 + 1] = static_cast<std::uint8_t>(p >> 8);
                } else {
                    std::uint8_t* px = row + x * (s.bits / 8);
                    px[0] = static_cast<std::uint8_t>(v);
                    px[1] = static_cast<std::uint8_t>(v >> 8);
                    px[2] = static_cast<std::uint8_t>(v >> 16);
                    if (s.bits == 32) px[3] = static_cast<std::uint8_t>(v >> 24);
                }
            }
        }
    }
    Bytes f(offset + pixels.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    Le32(f, 2, static_cast<std::uint32_t>(f.size()));
    Le32(f, 10, static_cast<std::uint32_t>(offset));
    Le32(f, 14, infoSize);
    Le32(f, 18, static_cast<std::uint32_t>(w));
    Le32(f, 22, static_cast<std::uint32_t>(s.topDown ? -h : h));
    Le16(f, 26, 1);
    Le16(f, 28, static_cast<std::uint32_t>(s.bits));
    Le32(f, 30, s.rle8 ? 1 : v4 ? 3 : 0);
    Le32(f, 34, static_cast<std::uint32_t>(pixels.size()));
    for (std::size_t i = 0; i < s.masks.size(); ++i) Le32(f, 54 + 4 * i, s.masks[i]);
    for (int k = 0; k < tableEntries; ++k) Le32(f, 14 + infoSize + 4 * static_cast<std::size_t>(k), TestTableColour(k));
    std::memcpy(f.data() + offset, pixels.data(), pixels.size());
    return f;
}

// A JPEG with a marker (APPn, with its payload) put right after its SOI.
inline Bytes WithJpegMarker(const Bytes& jpeg, int marker, const Bytes& payload) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t n = payload.size() + 2;
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(marker));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An APP2 payload carrying part `seq` of `count` of an ICC profile.
inline Bytes IccMarkerPayload(int seq, int count, const Bytes& part) {
    static const char kSig[] = "ICC_PROFILE";
    Bytes p(kSig, kSig + sizeof kSig);  // with its NUL
    p.push_back(static_cast<std::uint8_t>(seq));
    p.push_back(static_cast<std::uint8_t>(count));
    p.insert(p.end(), part.begin(), part.end());
    return p;
}

// A TIFF block with one IFD entry, the orientation (tag 0x0112), in either byte order: what an
// eXIf chunk holds, and what an APP1 marker holds after "Exif\0\0".
inline Bytes ExifOrientation(int orientation, bool bigEndian = false) {
    Bytes t;
    auto put16 = [&](unsigned v) {
        if (bigEndian) t.insert(t.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else t.insert(t.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto put32 = [&](std::uint32_t v) {
        if (bigEndian) { put16(v >> 16); put16(v & 0xFFFF); }
        else { put16(v & 0xFFFF); put16(v >> 16); }
    };
    t.push_back(bigEndian ? 'M' : 'I');
    t.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);       // IFD0 right after the header
    put16(1);       // one entry
    put16(0x0112);  // orientation
    put16(3);       // SHORT
    put32(1);
    put16(static_cast<unsigned>(orientation));
    put16(0);       // the rest of the value field
    put32(0);       // no next IFD
    return t;
}

inline Bytes ExifApp1(const Bytes& tiff) {
    Bytes p = {'E', 'x', 'i', 'f', 0, 0};
    p.insert(p.end(), tiff.begin(), tiff.end());
    return p;
}

// A PNG with a chunk of our own put right after its IHDR, before its pixel data.
inline Bytes WithPngChunk(const Bytes& png, const char type[4], const Bytes& data) {
    Bytes chunk;
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(data.size() + 4)));
    for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A BMP of 4 or 8 bits per pixel whose pixel data is the run-length stream given (compression
// 2 or 1), its colour table TestTableColour.
inline Bytes WriteRleBmp(int bits, int w, int h, const Bytes& stream) {
    const int entries = 1 << bits;
    const std::size_t offset = 14 + 40 + 4 * static_cast<std::size_t>(entries);
    Bytes f(offset + stream.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    Le32(f, 2, static_cast<std::uint32_t>(f.size()));
    Le32(f, 10, static_cast<std::uint32_t>(offset));
    Le32(f, 14, 40);
    Le32(f, 18, static_cast<std::uint32_t>(w));
    Le32(f, 22, static_cast<std::uint32_t>(h));
    Le16(f, 26, 1);
    Le16(f, 28, static_cast<std::uint32_t>(bits));
    Le32(f, 30, bits == 4 ? 2 : 1);
    Le32(f, 34, static_cast<std::uint32_t>(stream.size()));
    for (int k = 0; k < entries; ++k) Le32(f, 54 + 4 * static_cast<std::size_t>(k), TestTableColour(k));
    std::copy(stream.begin(), stream.end(), f.begin() + static_cast<std::ptrdiff_t>(offset));
    return f;
}

}  // namespace pw::test
