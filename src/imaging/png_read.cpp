// The one way PNG files are read, for every reader of the program: the picture readers (any kind
// of PNG, as colours) and the 8-bit import (indices as stored), with one set of limits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/picture_readers.h"
#include "imaging/png_io.h"
#include "imaging/png_memory.h"

namespace pw {

namespace {

enum class PngMode {
    Header,   // the size and kind; nothing decoded
    Picture,  // any PNG, its colours made sRGB through its profile
    Indices,  // an 8-bit indexed PNG's indices and colours as stored
};

const char* kNotIndexed = "not an 8-bit indexed PNG";

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// What libpng may keep of a file: no text (a few kilobytes of zTXt can inflate to megabytes), no
// chunk it does not know, a few ancillary chunks at most, and none larger than a colour profile
// needs. The pixels never need any of these.
void LimitWhatIsKept(png_structp png) {
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, 4u << 20);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0hIST\0pCAL\0sCAL\0tIME";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 8);
}

// A gAMA chunk (without a colour profile, or an sRGB chunk that says the values are sRGB) says the
// stored values are light to the power fileGamma; viewers show them as sRGB. Within a hundredth
// of sRGB's own exponent nothing is changed.
bool GammaMatters(double fileGamma) { return fileGamma > 0.01 && fileGamma < 100 && std::abs(fileGamma - 1 / 2.2) >= 0.01; }

// The sRGB value of each of `levels` stored values: each channel on its own, with sRGB's
// primaries, as viewers take it.
std::vector<std::uint8_t> GammaTable(double fileGamma, std::size_t levels) {
    std::vector<std::uint8_t> table(levels);
    for (std::size_t v = 0; v < levels; ++v) {
        const double light = std::pow(static_cast<double>(v) / static_cast<double>(levels - 1), 1 / fileGamma);
        const double encoded = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
        table[v] = static_cast<std::uint8_t>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
    }
    return table;
}

// Reads a PNG as `mode` says. In Indices mode any other kind is refused with kNotIndexed.
PictureResult ReadPng(const std::uint8_t* data, std::size_t size, PngMode mode) {
    Picture p;
    p.format = "PNG";
    // The size is checked from the image header (which must come first) before libpng is asked
    // anything, so a picture too large gets the words of every other kind.
    static const std::uint8_t kIhdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (size < 33 || std::memcmp(data + 8, kIhdr, sizeof kIhdr) != 0)
        return Failure("It is a damaged PNG picture (its image header is missing).");
    if (const auto fits = CheckPictureBudget(Be32(data + 16), Be32(data + 20), data[25] == PNG_COLOR_TYPE_PALETTE ? 1 : 4); !fits)
        return Failure(fits.error());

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
    Bytes profile, exif;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure(std::string("It is a damaged PNG picture (") + ctx.message + ").");
    }
    LimitWhatIsKept(png);
    png_set_read_fn(png, &ctx, PngMemoryRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool palette = type == PNG_COLOR_TYPE_PALETTE;
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.kind = palette ? Picture::Kind::Indexed : Picture::Kind::Rgba;
    p.indexBits = palette ? depth : 0;
    png_uint_32 exifSize = 0;
    png_bytep exifData = nullptr;
    if (png_get_eXIf_1(png, info, &exifSize, &exifData) == PNG_INFO_eXIf && exifData) exif.assign(exifData, exifData + exifSize);
    const int orientation = ExifOrientation(exif.data(), exif.size());
    if (mode == PngMode::Indices && !(palette && depth == 8)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure(kNotIndexed);
    }
    if (mode == PngMode::Header) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (orientation >= 5) std::swap(p.width, p.height);
        return p;
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep iccData = nullptr;
    png_uint_32 iccSize = 0;
    if (mode == PngMode::Picture && png_get_iCCP(png, info, &name, &compression, &iccData, &iccSize) == PNG_INFO_iCCP && iccData)
        profile.assign(iccData, iccData + iccSize);
    // Without a profile, a gAMA chunk says how the values were stored (unless an sRGB chunk says
    // they are sRGB), and viewers honour it.
    double fileGamma = 0;
    int srgbIntent = 0;
    const bool gamma = mode == PngMode::Picture && profile.empty() && png_get_sRGB(png, info, &srgbIntent) != PNG_INFO_sRGB &&
                       png_get_gAMA(png, info, &fileGamma) == PNG_INFO_gAMA && GammaMatters(fileGamma);
    // 16-bit values go through the curve before they become 8-bit: its darkest steps are steep.
    const bool wide = gamma && depth == 16 && !palette;

    std::size_t bytesPerPixel = 4;
    p.alpha.fill(255);
    if (palette) {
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
        png_set_expand(png);  // grey below 8 bits to 8, a tRNS colour to alpha
        if (!wide) png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
        if (wide) bytesPerPixel = 8;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * bytesPerPixel) png_error(png, "unexpected row layout");
    p.frames.resize(1);
    Bytes& pixels = p.frames[0].pixels;
    pixels.assign(static_cast<std::size_t>(w) * h * bytesPerPixel, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * bytesPerPixel;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (gamma) {
        const std::vector<std::uint8_t> curve = GammaTable(fileGamma, wide ? 65536 : 256);
        if (palette) {
            for (Rgb& c : p.colours) c = {curve[c.r], curve[c.g], curve[c.b]};
        } else if (wide) {
            // Big-endian 16-bit RGBA to 8-bit, alpha scaled as libpng scales it.
            Bytes narrow(pixels.size() / 2);
            for (std::size_t i = 0, o = 0; o < narrow.size(); i += 8, o += 4) {
                for (std::size_t k = 0; k < 3; ++k) narrow[o + k] = curve[std::size_t{pixels[i + 2 * k]} << 8 | pixels[i + 2 * k + 1]];
                const std::uint32_t a = std::uint32_t{pixels[i + 6]} << 8 | pixels[i + 7];
                narrow[o + 3] = static_cast<std::uint8_t>((a * 255 + 32895) >> 16);
            }
            pixels.swap(narrow);
        } else {
            for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
                for (std::size_t k = 0; k < 3; ++k) pixels[i + k] = curve[pixels[i + k]];
        }
    }
    // A profile libpng warned of and left out, or one it kept that cannot be used.
    const bool profileDamaged = profile.empty() ? ctx.profileDamaged : !ApplyIccProfile(profile.data(), profile.size(), p);
    if (mode == PngMode::Picture && profileDamaged) p.problem = kProfileIgnored;
    ApplyOrientation(p, orientation);
    return p;
}

}  // namespace

PictureResult ReadPngPicture(const std::uint8_t* data, std::size_t size) { return ReadPng(data, size, PngMode::Picture); }

PictureInfoResult ReadPngInfo(const std::uint8_t* data, std::size_t size) {
    return InfoOfHead(ReadPng(data, size, PngMode::Header));
}

PngReadResult ReadIndexedPng(const std::uint8_t* data, std::size_t size) {
    if (!LooksLikePng(data, size)) return Failure("not a PNG file");
    PictureResult read = ReadPng(data, size, PngMode::Indices);
    if (!read) return Failure(read.error());
    IndexedImage image;
    image.width = read->width;
    image.height = read->height;
    image.colours = read->colours;
    image.pixels = std::move(read->frames[0].pixels);
    return image;
}

}  // namespace pw
