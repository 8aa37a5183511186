/*
 * Connects libpng to bytes in memory and writes 8-bit indexed PNGs. The callbacks all take their
 * PngMemory through libpng's error or io pointer: errors copy a message into it and jump back to
 * the caller's setjmp, reads copy from data at pos, and writes append to out. EncodeIndexedPng
 * sets up a write struct with these callbacks and writes the header, all 256 palette entries and
 * the rows in order.
 */
#include "imaging/png_io.h"

#include "imaging/picture.h"
#include "imaging/png_memory.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace pw {

void PngMemoryError(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngMemory*>(png_get_error_ptr(png));
    // A null message falls back to ctx->fallback; snprintf cuts a long one to the buffer.
    std::snprintf(ctx->message, sizeof ctx->message, "%s", msg ? msg : ctx->fallback);
    // Does not return: control resumes at the setjmp of whoever set up this png struct.
    png_longjmp(png, 1);
}
void PngMemoryWarning(png_structp png, png_const_charp msg) {
    // Any warning other than one starting with "iCCP" is dropped.
    if (msg && std::strncmp(msg, "iCCP", 4) == 0) static_cast<PngMemory*>(png_get_error_ptr(png))->profileDamaged = true;
}

void PngMemoryRead(png_structp png, png_bytep dst, png_size_t n) {
    auto* ctx = static_cast<PngMemory*>(png_get_io_ptr(png));
    // Comparing against size - pos cannot overflow the way pos + n could; pos never passes size,
    // so the subtraction cannot wrap.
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
    // The size check keeps png_sig_cmp from reading past a buffer shorter than the 8-byte
    // signature.
    return data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

Result<void> EncodeIndexedPng(int w, int h, const std::uint8_t* topDown, std::size_t stride,
                             const Palette256& colours, Bytes& out) {
    // Cleared first, so every failure below leaves `out` empty.
    out.clear();
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide || !topDown) return Failure("the picture has no pixels");
    PngMemory ctx;
    ctx.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngMemoryError, PngMemoryWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // When png is null there is nothing to free, so a null pointer-to-pointer is passed.
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        return Failure("out of memory");
    }
    png_color plte[256];
    for (int i = 0; i < 256; ++i) plte[i] = {colours[i].r, colours[i].g, colours[i].b};
    // A nonzero return means a libpng error jumped back here; bytes already appended are partial
    // and are dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return Failure(std::string("cannot encode the PNG: ") + ctx.message);
    }
    png_set_write_fn(png, &ctx, PngMemoryWrite, PngMemoryFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 entries are written, however many indices the rows use.
    png_set_PLTE(png, info, plte, 256);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(topDown + static_cast<std::size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace pw
