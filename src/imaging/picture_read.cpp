/*
 * Front door to the picture readers: a fixed table of formats, each with a sniffer, a header
 * reader, and either a whole-picture reader or a frame-by-frame one. The first format whose
 * sniffer accepts the bytes is used. ReadPicture gathers a frame-only reader's frames into a
 * Picture under the decoded-bytes budget, and ReadPictureFrames hands a whole-picture reader's
 * single frame to the callback, so both entry points serve every format. CheckPictureBudget is the
 * size rule readers apply before allocating, and FrameRgba expands indexed frames to RGBA.
 */
#include "imaging/picture.h"

#include <cstring>

#include "base/file_io.h"
#include "imaging/picture_readers.h"
#include "imaging/png_io.h"

namespace pw {

Result<void> CheckPictureBudget(std::uint64_t w, std::uint64_t h, std::uint64_t bytesPerPixel,
                                std::uint64_t alreadyDecoded) {
    const std::string size = "It is " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    const std::string side = std::to_string(kMaxPictureSide);
    // A zero side is refused first, with its own message.
    if (w == 0 || h == 0) return Failure("Its size (" + std::to_string(w) + " x " + std::to_string(h) + ") is no picture size.");
    // The message names the limit crossed, so that the user knows what to make smaller.
    if (w > static_cast<std::uint64_t>(kMaxPictureSide))
        return Failure(size + ", wider than the " + side + " pixels this program reads.");
    if (h > static_cast<std::uint64_t>(kMaxPictureSide))
        return Failure(size + ", taller than the " + side + " pixels this program reads.");
    // Both sides are at most kMaxPictureSide here, so w * h cannot overflow 64 bits; a full 8192 x
    // 4096 frame is exactly at the pixel limit and passes.
    if (w * h > kMaxPicturePixels)
        return Failure(size + ", more than the " + std::to_string(kMaxPicturePixels) + " pixels (" + side + " x " +
                       std::to_string(kMaxPicturePixels / kMaxPictureSide) + ") this program reads in one frame.");
    // alreadyDecoded is the sum of the frames taken before. At 4 bytes a pixel, a maximal 8192 x
    // 4096 frame is 128 MB, so four such frames fill the 512 MB budget exactly and a fifth is
    // refused.
    if (alreadyDecoded + w * h * bytesPerPixel > kMaxPictureDecodedBytes)
        return Failure("Its frames together are more than the " + std::to_string(kMaxPictureDecodedBytes >> 20) +
                       " MB this program reads of one picture.");
    return {};
}

namespace {

bool LooksLikeBmp(const std::uint8_t* d, std::size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }
bool LooksLikeJpeg(const std::uint8_t* d, std::size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool LooksLikeGif(const std::uint8_t* d, std::size_t n) {
    return n >= 6 && std::memcmp(d, "GIF8", 4) == 0 && (d[4] == '7' || d[4] == '9') && d[5] == 'a';
}

// "It is not a picture this program reads (PNG, BMP, JPEG or GIF)."
Error NoReader() {
    const std::vector<PictureReader>& readers = PictureReaders();
    std::string kinds;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        // The last separator is " or " and the others are ", "; a single reader gives its name
        // alone.
        if (i > 0) kinds += i + 1 == readers.size() ? " or " : ", ";
        kinds += readers[i].format;
    }
    return Failure("It is not a picture this program reads (" + kinds + ").");
}

}  // namespace

const std::vector<PictureReader>& PictureReaders() {
    // In each entry exactly one of the last two functions is set: PNG, BMP and JPEG decode whole,
    // while GIF decodes only frame by frame. ReadPicture and ReadPictureFrames branch on this.
    // Order decides which sniffer is asked first.
    static const std::vector<PictureReader> kReaders = {
        {"PNG", {"png"}, [](const std::uint8_t* d, std::size_t n) { return LooksLikePng(d, n); }, ReadPngInfo,
         ReadPngPicture, nullptr},
        {"BMP", {"bmp"}, LooksLikeBmp, ReadBmpInfo, ReadBmpPicture, nullptr},
        {"JPEG", {"jpg", "jpeg", "jpe"}, LooksLikeJpeg, ReadJpegInfo, ReadJpegPicture, nullptr},
        {"GIF", {"gif"}, LooksLikeGif, ReadGifInfo, nullptr, ReadGifFrames},
    };
    return kReaders;
}

const PictureReader* PictureReaderFor(const std::uint8_t* data, std::size_t size) {
    for (const PictureReader& reader : PictureReaders())
        if (reader.sniff(data, size)) return &reader;
    return nullptr;
}

bool LooksLikePicture(const std::uint8_t* data, std::size_t size) { return PictureReaderFor(data, size) != nullptr; }

PictureInfoResult InfoOfHead(const PictureResult& head) {
    if (!head) return Failure(head.error());
    return PictureInfo{head->format, head->width, head->height, head->indexed8()};
}

PictureResult ReadPicture(const std::uint8_t* data, std::size_t size) {
    const PictureReader* reader = PictureReaderFor(data, size);
    if (!reader) return NoReader();
    if (reader->read) return reader->read(data, size);
    // An animation's frames are kept as they come, within the budget of decoded frames.
    std::vector<Picture::Frame> frames;
    std::uint64_t decoded = 0;
    PictureResult r = reader->frames(data, size, [&](const Picture& facts, const Bytes& pixels, int delayMs) -> Result<void> {
        // The budget is checked against the earlier frames before this one is kept, at 4 bytes a
        // pixel, the size of a frame reader's RGBA pixels.
        if (Result<void> fits = CheckPictureBudget(static_cast<std::uint64_t>(facts.width),
                                                   static_cast<std::uint64_t>(facts.height), 4, decoded);
            !fits)
            return fits;
        decoded += pixels.size();
        frames.push_back({pixels, delayMs});
        return {};
    });
    if (!r) return r;
    r->frames = std::move(frames);
    // A lone frame is a still picture, so any delay it came with is cleared.
    if (r->frames.size() == 1) r->frames[0].delayMs = 0;
    return r;
}

PictureResult ReadPictureFrames(const std::uint8_t* data, std::size_t size, const PictureFrameFn& frame) {
    const PictureReader* reader = PictureReaderFor(data, size);
    if (!reader) return NoReader();
    if (reader->frames) return reader->frames(data, size, frame);
    PictureResult r = reader->read(data, size);
    if (!r) return r;
    // A whole-picture reader gives one frame. It is moved out so that the callback sees the facts
    // without frames, as a frame reader's callback would.
    Picture::Frame only = std::move(r->frames.at(0));
    r->frames.clear();
    // A failure from the callback becomes the result, as on the frame-reader path.
    if (Result<void> taken = frame(r.value(), only.pixels, only.delayMs); !taken) return taken.failure();
    return r;
}

PictureInfoResult ReadPictureInfo(const std::uint8_t* data, std::size_t size) {
    const PictureReader* reader = PictureReaderFor(data, size);
    if (!reader) return NoReader();
    return reader->info(data, size);
}

PictureResult ReadPictureFile(const std::string& path) {
    ReadResult read = ReadWholeFile(path, kMaxPictureFileBytes);
    // The file layer's reason is passed on as it is, while a decoding failure below gets the path
    // put in front.
    if (!read.ok()) return Failure(read.error());
    PictureResult r = ReadPicture(read.value());
    if (!r.ok()) return Failure(path + ": " + r.error());
    return r;
}

Bytes FrameRgba(const Picture& p, const Bytes& src) {
    // An RGBA frame is returned as it is.
    if (p.kind == Picture::Kind::Rgba) return src;
    Bytes out(src.size() * 4);
    for (std::size_t i = 0; i < src.size(); ++i) {
        // Each index is a byte and both tables hold 256 entries, so every index is in range; index
        // 5 becomes colours[5] with opacity alpha[5].
        const Rgb c = p.colours[src[i]];
        out[i * 4] = c.r;
        out[i * 4 + 1] = c.g;
        out[i * 4 + 2] = c.b;
        out[i * 4 + 3] = p.alpha[src[i]];
    }
    return out;
}

Bytes FrameRgba(const Picture& p, std::size_t frame) {
    // A frame number past the end gives empty bytes.
    if (frame >= p.frames.size()) return {};
    return FrameRgba(p, p.frames[frame].pixels);
}

const std::vector<std::string>& PictureFileExtensions() {
    // Built once, in reader order: png, bmp, jpg, jpeg, jpe, gif.
    static const std::vector<std::string> kExtensions = [] {
        std::vector<std::string> all;
        for (const PictureReader& reader : PictureReaders())
            all.insert(all.end(), reader.extensions.begin(), reader.extensions.end());
        return all;
    }();
    return kExtensions;
}

}  // namespace pw
