/*
 * Puts frame pixels on the clipboard in two forms and reads them back for a paste. MakeClipMime
 * writes the own block (header, 256 RGB colours, indices) and an indexed PNG. ClipFromMime returns
 * the indices untouched when the block's colours equal the frame's. Otherwise it turns whatever
 * picture it finds into RGBA and maps it into the frame's palette with MapPicture.
 */
#include "frames/ui/index_clipboard.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "imaging/picture.h"

namespace pw {
namespace {

// Pitwright's own clip: "PWIX", width and height (32-bit little-endian), 256 colours as R, G, B,
// then the indices row by row.
constexpr char kMagic[4] = {'P', 'W', 'I', 'X'};
// 4 magic bytes, 4 for width, 4 for height and 256 x 3 colour bytes: 780 bytes before the indices.
constexpr std::size_t kHeader = 4 + 8 + 768;

QImage ClipPicture(const IndexClip& clip, const ColourTable& colours) {
    return MakeFramePicture(clip.pixels.data(), clip.w, clip.h, colours);
}

// Compares the 768 colour bytes from offset 12. Entries past colours.size() count as black, as
// MakeClipMime writes them. The caller has already checked that the data holds a whole header.
bool SameColours(const QByteArray& data, const ColourTable& colours) {
    for (int k = 0; k < 256; ++k) {
        const QRgb c = k < colours.size() ? colours[k] : qRgb(0, 0, 0);
        const auto* e = reinterpret_cast<const std::uint8_t*>(data.constData()) + 12 + 3 * k;
        if (e[0] != qRed(c) || e[1] != qGreen(c) || e[2] != qBlue(c)) return false;
    }
    return true;
}

}  // namespace

QMimeData* MakeClipMime(const IndexClip& clip, const ColourTable& colours) {
    auto* mime = new QMimeData;
    // An empty clip gives mime data with no formats at all.
    if (clip.empty()) return mime;
    QByteArray own(static_cast<qsizetype>(kHeader + clip.pixels.size()), '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(own.data());
    std::memcpy(out, kMagic, 4);
    putLe32(out + 4, static_cast<std::uint32_t>(clip.w));
    putLe32(out + 8, static_cast<std::uint32_t>(clip.h));
    for (int k = 0; k < 256; ++k) {
        const QRgb c = k < colours.size() ? colours[k] : qRgb(0, 0, 0);
        out[12 + 3 * k] = static_cast<std::uint8_t>(qRed(c));
        out[13 + 3 * k] = static_cast<std::uint8_t>(qGreen(c));
        out[14 + 3 * k] = static_cast<std::uint8_t>(qBlue(c));
    }
    std::copy(clip.pixels.begin(), clip.pixels.end(), out + kHeader);
    mime->setData(kIndexClipMime, own);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // An 8-bit indexed picture is written as a PNG with a palette, so the indices survive there too.
    if (ClipPicture(clip, colours).save(&buffer, "PNG")) mime->setData("image/png", png);
    return mime;
}

Result<IndexClip> ClipFromMime(const QMimeData& mime, const ColourTable& colours, Dither dither, int transparentIndex) {
    QImage picture;
    if (mime.hasFormat(kIndexClipMime)) {
        const QByteArray data = mime.data(kIndexClipMime);
        const auto* in = reinterpret_cast<const std::uint8_t*>(data.constData());
        // Data too short or with another magic is ignored, and the other formats are tried.
        if (static_cast<std::size_t>(data.size()) >= kHeader && std::memcmp(in, kMagic, 4) == 0) {
            const std::uint32_t w = getLe32(in + 4), h = getLe32(in + 8);
            // The product is 64-bit, so it cannot overflow. The data must hold exactly that many
            // indices after the header.
            const std::uint64_t n = std::uint64_t{w} * h;
            if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
                static_cast<std::uint64_t>(data.size()) - kHeader == n) {
                IndexClip clip;
                clip.w = static_cast<int>(w);
                clip.h = static_cast<int>(h);
                clip.pixels.assign(in + kHeader, in + kHeader + n);
                // The colours match, so the indices come back as copied, with no mapping.
                if (SameColours(data, colours)) return clip;
                // Shown in other colours here: what was copied is what it looked like.
                ColourTable theirs;
                for (int k = 0; k < 256; ++k) theirs.push_back(qRgb(in[12 + 3 * k], in[13 + 3 * k], in[14 + 3 * k]));
                // Otherwise the indices are drawn in the copier's colours and then mapped like any
                // other picture.
                picture = ClipPicture(clip, theirs);
            }
        }
    }
    // Reached only without a usable own block: the platform's image first, then the PNG.
    if (picture.isNull() && mime.hasImage()) picture = qvariant_cast<QImage>(mime.imageData());
    if (picture.isNull() && mime.hasFormat("image/png")) picture = QImage::fromData(mime.data("image/png"), "PNG");
    if (picture.isNull()) return Failure("The clipboard holds no picture to paste.");
    // Limits are checked before conversion, the pixel count in 64 bits.
    if (picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide ||
        static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) > kMaxPicturePixels)
        return Failure("The picture on the clipboard is too large to paste.");

    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    Picture source;
    source.kind = Picture::Kind::Rgba;
    source.format = "clipboard";
    source.width = rgba.width();
    source.height = rgba.height();
    Picture::Frame frame;
    frame.pixels.resize(source.pixelCount() * 4);
    // Copied row by row, because QImage scan lines may be padded.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba.width()) * 4,
                    rgba.constScanLine(y), static_cast<std::size_t>(rgba.width()) * 4);
    source.frames.push_back(std::move(frame));

    const Palette256 palette = PaletteOf(colours);
    MapOptions options;
    options.dither = dither;
    options.transparentIndex = std::clamp(transparentIndex, 0, 255);
    MapResult mapped = MapPicture(source, palette, options);
    if (!mapped.ok()) return Failure(mapped.error());
    IndexClip clip;
    clip.w = source.width;
    clip.h = source.height;
    // The one frame pushed gives the one mapped frame.
    clip.pixels = std::move(mapped->frames.front());
    return clip;
}

}  // namespace pw
