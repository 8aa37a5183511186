/*
 * Turns a picture file into palette indices for one w x h frame, either written into a caller's
 * buffer (ImportPicture) or produced first for display (PreviewPictureImport). Both rest on
 * PictureIndices, which keeps an 8-bit indexed picture's own indices when no dither is chosen and
 * otherwise maps its colours through MapPicture. Only the first frame of an animation is used:
 * ReadFirstFrame lets the rest stream past. The preview runs ImportPicture on a copy of the
 * frame's current indices, so what it shows for a matching size is what the import writes.
 */
#include "imaging/picture_import.h"

#include <cstring>

namespace pw {

namespace {

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// The picture with its first frame only: an animation's later frames are read and let go.
PictureResult ReadFirstFrame(const Bytes& file) {
    Picture::Frame first;
    bool got = false;
    PictureResult r = ReadPictureFrames(file.data(), file.size(), [&](const Picture&, const Bytes& pixels, int) -> Result<void> {
        // Only the first frame's pixels are copied, but every call returns success, so the reading
        // runs to its end; a returned failure would stop it and become its result.
        if (!got) first.pixels = pixels;
        got = true;
        return {};
    });
    if (r) r->frames.push_back(std::move(first));
    return r;
}

}  // namespace

PictureFramesResult PictureIndices(const Picture& picture, const Palette256& palette, const PictureImportOptions& options) {
    PictureFrames r;
    // Each kept frame is copied as is; neither the palette nor the avoided indices apply to these
    // indices.
    if (picture.indexed8() && !options.dither) {
        r.keptIndices = true;
        for (const Picture::Frame& f : picture.frames) r.frames.push_back(f.pixels);
        return r;
    }
    MapResult mapped = MapPicture(picture, palette, options.mapOptions());
    if (!mapped) return Failure(mapped.error());
    r.frames = std::move(mapped->frames);
    return r;
}

PixelCopyResult ImportPicture(const Bytes& file, int w, int h, const Palette256& palette,
                              const PictureImportOptions& options, std::uint8_t* target, std::size_t stride) {
    if (!options.dither) {
        // Without a chosen dither, the indexed copier is tried first. The general path below runs
        // only when it fails, and that failure's reason is dropped.
        PixelCopyResult old = CopyIndexedPixels(file, w, h, target, stride);
        if (old) return old;
    }
    const PictureInfoResult info = ReadPictureInfo(file);
    if (!info.ok()) return info.failure();
    // The size is checked from the header alone, so a picture of the wrong size is refused before
    // any pixels are decoded.
    if (info->width != w || info->height != h)
        return Failure("It is " + SizeText(info->width, info->height) + " pixels; the frame is " + SizeText(w, h) + ".");
    const PictureResult read = ReadFirstFrame(file);
    if (!read.ok()) return read.failure();
    const Picture& p = read.value();
    // The decoded picture must also match and hold a frame, since indices->frames[0] is read
    // below.
    if (p.width != w || p.height != h || p.frames.empty())
        return Failure("It is " + SizeText(p.width, p.height) + " pixels; the frame is " + SizeText(w, h) + ".");
    const PictureFramesResult indices = PictureIndices(p, palette, options);
    if (!indices.ok()) return indices.failure();
    const Bytes& px = indices->frames[0];
    // Rows are w indices apart in the mapped frame but stride apart in the target, so each row is
    // copied on its own.
    for (int y = 0; y < h; ++y)
        std::memcpy(target + static_cast<std::size_t>(y) * stride, px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                    static_cast<std::size_t>(w));
    PixelCopy r;
    r.pixelsCopied = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    r.warning = p.problem;
    return r;
}

ImportPreviewResult PreviewPictureImport(const Bytes& file, int w, int h, const Bytes& current, const Palette256& palette,
                                         const PictureImportOptions& options) {
    PreviewedImport r;
    // An 8-bit BMP or PNG is read as the import copies it, cut short or not.
    std::vector<int> held;
    const IndexedPictureResult indexed = ReadIndexedPicture(file, &held);
    if (indexed.ok()) {
        r.indexed8 = true;
        r.width = indexed->width;
        r.height = indexed->height;
    } else {
        const PictureInfoResult info = ReadPictureInfo(file);
        if (!info.ok()) return Failure(info.error());
        r.indexed8 = info->indexed8;
        r.width = info->width;
        r.height = info->height;
    }
    if (r.width == w && r.height == h) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // Starting from the frame's current indices keeps whatever the copy leaves unwritten; a
        // current buffer of any other size is replaced by zeros.
        r.indices = current.size() == n ? current : Bytes(n, 0);
        const PixelCopyResult copy = ImportPicture(file, w, h, palette, options, r.indices.data(), static_cast<std::size_t>(w));
        if (!copy) return copy.failure();
        // A copy that wrote no pixel is reported as a failure, with the copier's own reason.
        if (copy->pixelsCopied == 0) return Failure(copy->problem);
        r.fitsFrame = true;
        r.warning = copy->warning;
        return r;
    }
    // For another size nothing is imported, so an indexed file that ReadIndexedPicture read shows
    // its own indices at its own size.
    if (indexed.ok() && !options.dither) {
        r.indices = indexed->pixels;
        return r;
    }
    // Otherwise the first frame is decoded and mapped at its own size, and the decoded dimensions
    // replace those taken from the header.
    PictureResult read = ReadFirstFrame(file);
    if (!read.ok()) return Failure(read.error());
    PictureFramesResult frames = PictureIndices(read.value(), palette, options);
    if (!frames.ok()) return Failure(frames.error());
    r.width = read->width;
    r.height = read->height;
    r.indices = std::move(frames->frames[0]);
    r.warning = read->problem;
    return r;
}

}  // namespace pw
