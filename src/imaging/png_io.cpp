#include "imaging/png_io.h"

#include "imaging/png_memory.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace pw {

void PngMemoryError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngMemory*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : ctx->fallback);
    png_longjmp(png, 1);
}
void PngMemoryWarning(png_structp, png_const_charp) {}

void PngMemoryRead(png_structp png, png_bytep dst, png_size_t n) {
    auto* ctx = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (n > ctx->size - ctx->pos) png_error(png, "the file ends too early");
    std::memcpy(dst, ctx->data + ctx->pos, n);
    ctx->pos += n;
}

void PngMemoryWrite(png_structp png, png_bytep src, png_size_t n) {
    auto* ctx = static_cast<PngMemory*>(png_get_io_ptr(png));
    ctx->out->insert(ctx->out->end(), src, src + n);
}
void PngMemoryFlush(png_structp) {}

bool LooksLikePng(const std::uint8_t* data, std::size_t size) {
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

PngReadResult ReadIndexedPng(const std::uint8_t* data, std::size_t size) {
    IndexedImage image;
    if (!LooksLikePng(data, size)) return Failure("not a PNG file");
    PngMemory ctx;
    ctx.data = data;
    ctx.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, PngMemoryError, PngMemoryWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        return Failure("out of memory");
    }
    // Everything that outlives a longjmp is set up before setjmp and only filled after it.
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure(std::string("damaged PNG: ") + ctx.message);
    }
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_read_fn(png, &ctx, PngMemoryRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (type != PNG_COLOR_TYPE_PALETTE || depth != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure("not an 8-bit indexed PNG");
    }
    if (static_cast<std::uint64_t>(w) * h > kMaxPngPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Failure("the picture is too large");
    }
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) == PNG_INFO_PLTE)
        for (int i = 0; i < entries && i < 256; ++i) image.colours[i] = {plte[i].red, plte[i].green, plte[i].blue};
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * w;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

Result<void> EncodeIndexedPng(int w, int h, const std::uint8_t* topDown, std::size_t stride,
                             const Palette256& colours, Bytes& out) {
    out.clear();
    if (w <= 0 || h <= 0 || w > kMaxPngSide || h > kMaxPngSide || !topDown) return Failure("the picture has no pixels");
    PngMemory ctx;
    ctx.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngMemoryError, PngMemoryWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        return Failure("out of memory");
    }
    png_color plte[256];
    for (int i = 0; i < 256; ++i) plte[i] = {colours[i].r, colours[i].g, colours[i].b};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return Failure(std::string("cannot encode the PNG: ") + ctx.message);
    }
    png_set_write_fn(png, &ctx, PngMemoryWrite, PngMemoryFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte, 256);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(topDown + static_cast<std::size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace pw
