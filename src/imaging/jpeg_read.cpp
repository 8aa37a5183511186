#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/picture_readers.h"

namespace pw {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: we leave by longjmp. A
// warning (premature end, corrupt data) is taken as an error too, so a damaged picture is refused
// rather than shown with grey holes.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    // Stray bytes between markers are common in camera files and harm no pixel.
    if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    OnError(cinfo);
}

// A progressive picture may hold any number of scans, each a pass over the whole picture; a
// hostile one holds thousands of tiny ones. No real picture needs more than a few dozen.
constexpr int kMaxScans = 500;
void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_NOT_COMPILED;  // any code; the message below replaces it
        auto* e = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxScans);
        std::longjmp(e->jump, 1);
    }
}

struct Decoder {
    jpeg_decompress_struct cinfo{};
    JpegError error;
    jpeg_progress_mgr progress{};
    bool created = false;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Reads a JPEG; with headerOnly just its header. `dec` outlives the longjmp in the caller.
PictureResult Read(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    Picture p;
    Decoder dec;
    std::vector<JSAMPROW> rows;
    dec.cinfo.err = jpeg_std_error(&dec.error.mgr);
    dec.error.mgr.error_exit = OnError;
    dec.error.mgr.emit_message = OnMessage;
    const auto inputSize = static_cast<unsigned long>(std::min<std::size_t>(size, 0xFFFFFFFFu));
    Bytes profile;
    if (setjmp(dec.error.jump)) {
        return Failure(std::string("It is a damaged JPEG picture (") + dec.error.message + ").");
    }
    jpeg_create_decompress(&dec.cinfo);
    dec.created = true;
    dec.progress.progress_monitor = OnProgress;
    dec.cinfo.progress = &dec.progress;
    // Some decoders' working memory (a progressive picture's coefficients) is bounded as well.
    dec.cinfo.mem->max_memory_to_use = static_cast<long>(kMaxPictureDecodedBytes);
    jpeg_mem_src(&dec.cinfo, data, inputSize);
    jpeg_save_markers(&dec.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&dec.cinfo, TRUE);
    p.format = "JPEG";
    p.kind = Picture::Kind::Rgba;
    p.width = static_cast<int>(dec.cinfo.image_width);
    p.height = static_cast<int>(dec.cinfo.image_height);
    if (const auto fits = CheckPictureBudget(dec.cinfo.image_width, dec.cinfo.image_height, 4); !fits) {
        return Failure(fits.error());
    }
    if (headerOnly) return p;
    std::uint8_t* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&dec.cinfo, &icc, &iccSize) && icc) profile.assign(icc, icc + iccSize);
    std::free(icc);
    const bool cmyk = dec.cinfo.jpeg_color_space == JCS_CMYK || dec.cinfo.jpeg_color_space == JCS_YCCK;
    dec.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&dec.cinfo);
    if (dec.cinfo.output_components != 4 || dec.cinfo.output_width != dec.cinfo.image_width ||
        dec.cinfo.output_height != dec.cinfo.image_height)
        ERREXIT(&dec.cinfo, JERR_BAD_IN_COLORSPACE);
    const std::size_t stride = static_cast<std::size_t>(p.width) * 4;
    p.frames.resize(1);
    Bytes& pixels = p.frames[0].pixels;
    pixels.assign(stride * static_cast<std::size_t>(p.height), 0);
    rows.resize(static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) rows[static_cast<std::size_t>(y)] = pixels.data() + static_cast<std::size_t>(y) * stride;
    while (dec.cinfo.output_scanline < dec.cinfo.output_height)
        jpeg_read_scanlines(&dec.cinfo, rows.data() + dec.cinfo.output_scanline,
                            dec.cinfo.output_height - dec.cinfo.output_scanline);
    const bool adobeInverted = dec.cinfo.saw_Adobe_marker;
    jpeg_finish_decompress(&dec.cinfo);
    if (cmyk) {
        CmykToRgba(pixels.data(), p.pixelCount(), adobeInverted, profile.data(), profile.size());
    } else if (!profile.empty()) {
        ApplyIccProfile(profile.data(), profile.size(), p);
    }
    return p;
}

}  // namespace

PictureResult ReadJpegPicture(const std::uint8_t* data, std::size_t size) { return Read(data, size, false); }

PictureInfoResult ReadJpegInfo(const std::uint8_t* data, std::size_t size) { return InfoOfHead(Read(data, size, true)); }

}  // namespace pw
