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
    // While the colour profile is put together from its markers, a warning means only that the
    // profile is unusable: the pixels are not touched.
    bool readingProfile = false;
    bool profileWarned = false;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    if (e->readingProfile) {
        e->profileWarned = true;
        return;
    }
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

// Whether a saved marker is an APPn marker carrying `sig` (with its NUL) first.
bool MarkerIs(const jpeg_saved_marker_ptr m, int app, const char* sig, std::size_t n) {
    return m->marker == JPEG_APP0 + app && m->data_length >= n && std::memcmp(m->data, sig, n) == 0;
}

// The EXIF orientation of the first EXIF marker (APP1, "Exif\0\0" and a TIFF block), else 1.
int Orientation(j_decompress_ptr cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (MarkerIs(m, 1, "Exif\0", 6)) return ExifOrientation(m->data + 6, m->data_length - 6);
    return 1;
}

// Arithmetic coding has no end of data of its own: where a scan's data stops early the decoder
// meets the next marker (here EOI) and goes on from zeros, silently, where Huffman decoding warns.
// A picture whose last rows are one flat colour takes no data for them, so meeting the marker
// early is no fault in itself. What tells the two apart is what came out: the rows decoded wholly
// after the marker was met must be that one flat colour, else data is missing. (A cut within the
// last iMCU rows, or one that happens to decode to a flat colour, is not seen.)
class ArithmeticDataWatch {
public:
    explicit ArithmeticDataWatch(j_decompress_ptr cinfo)
        : cinfo_(cinfo), on_(cinfo->arith_code && !jpeg_has_multiple_scans(cinfo)) {}

    // After each call of jpeg_read_scanlines: the first marker met that is no restart marker.
    void look() {
        if (!on_ || freeFrom_ >= 0) return;
        const int m = cinfo_->unread_marker;
        if (m == 0 || (m >= JPEG_RST0 && m <= JPEG_RST0 + 7)) return;
        // The iMCU rows decoded from here on came wholly after it; the first pixel row of the
        // first of them still blends in colours of the row above, so one more is left out.
        const std::uint64_t rowsPerIMcu = static_cast<std::uint64_t>(cinfo_->max_v_samp_factor) * DCTSIZE;
        freeFrom_ = static_cast<std::int64_t>((std::uint64_t{cinfo_->input_iMCU_row} + 1) * rowsPerIMcu);
    }

    // Whether the rows decoded after the marker are all the flat colour of the first of them.
    bool whole(const Bytes& pixels, std::size_t stride, std::size_t rows) const {
        if (freeFrom_ < 0 || static_cast<std::uint64_t>(freeFrom_) >= rows) return true;
        const std::uint8_t* first = pixels.data() + static_cast<std::size_t>(freeFrom_) * stride;
        for (const std::uint8_t* p = first; p < pixels.data() + rows * stride; p += 4)
            if (std::memcmp(p, first, 4) != 0) return false;
        return true;
    }

private:
    j_decompress_ptr cinfo_;
    bool on_;
    std::int64_t freeFrom_ = -1;  // first pixel row decoded wholly after the marker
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
    jpeg_save_markers(&dec.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&dec.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&dec.cinfo, TRUE);
    p.format = "JPEG";
    p.kind = Picture::Kind::Rgba;
    p.width = static_cast<int>(dec.cinfo.image_width);
    p.height = static_cast<int>(dec.cinfo.image_height);
    if (const auto fits = CheckPictureBudget(dec.cinfo.image_width, dec.cinfo.image_height, 4); !fits) {
        return Failure(fits.error());
    }
    // A picture stored turned is shown upright; the turn comes before anything else sees it.
    const int orientation = Orientation(&dec.cinfo);
    if (headerOnly) {
        if (orientation >= 5) std::swap(p.width, p.height);
        return p;
    }
    bool hasProfile = false;
    for (jpeg_saved_marker_ptr m = dec.cinfo.marker_list; m; m = m->next) hasProfile |= MarkerIs(m, 2, "ICC_PROFILE", 12);
    std::uint8_t* icc = nullptr;
    unsigned int iccSize = 0;
    dec.error.readingProfile = true;
    if (jpeg_read_icc_profile(&dec.cinfo, &icc, &iccSize) && icc) profile.assign(icc, icc + iccSize);
    dec.error.readingProfile = false;
    std::free(icc);
    bool profileIgnored = hasProfile && (profile.empty() || dec.error.profileWarned);
    if (profileIgnored) profile.clear();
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
    ArithmeticDataWatch watch(&dec.cinfo);
    while (dec.cinfo.output_scanline < dec.cinfo.output_height) {
        jpeg_read_scanlines(&dec.cinfo, rows.data() + dec.cinfo.output_scanline,
                            dec.cinfo.output_height - dec.cinfo.output_scanline);
        watch.look();
    }
    if (!watch.whole(pixels, stride, static_cast<std::size_t>(p.height)))
        return Failure("It is a damaged JPEG picture (its data ends before its last rows).");
    const bool adobeInverted = dec.cinfo.saw_Adobe_marker;
    jpeg_finish_decompress(&dec.cinfo);
    if (cmyk) {
        profileIgnored |= !CmykToRgba(pixels.data(), p.pixelCount(), adobeInverted, profile.data(), profile.size());
    } else if (!profile.empty()) {
        profileIgnored |= !ApplyIccProfile(profile.data(), profile.size(), p);
    }
    if (profileIgnored) p.problem = kProfileIgnored;
    ApplyOrientation(p, orientation);
    return p;
}

}  // namespace

PictureResult ReadJpegPicture(const std::uint8_t* data, std::size_t size) { return Read(data, size, false); }

PictureInfoResult ReadJpegInfo(const std::uint8_t* data, std::size_t size) { return InfoOfHead(Read(data, size, true)); }

}  // namespace pw
