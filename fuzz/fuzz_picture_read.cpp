// Any bytes as a picture: the PNG, BMP, JPEG and GIF readers (and the ICC step) must refuse with a
// message or give a picture whose frames hold exactly the pixels its size says; a small picture
// that was read is then matched to a palette in every mode.
#include <cstdint>
#include <cstdlib>

#include "imaging/colour_map.h"
#include "imaging/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pw::PictureInfoResult info = pw::ReadPictureInfo(data, size);
    const pw::PictureResult r = pw::ReadPicture(data, size);
    if (!r.ok()) {
        if (r.error().empty() || !r->frames.empty()) std::abort();
        return 0;
    }
    // What the header said is what was read.
    if (!info.ok() || info->width != r->width || info->height != r->height) std::abort();
    const pw::Picture& p = r.value();
    if (p.frames.empty() || p.width <= 0 || p.height <= 0) std::abort();
    const std::size_t perPixel = p.kind == pw::Picture::Kind::Indexed ? 1 : 4;
    for (const pw::Picture::Frame& f : p.frames)
        if (f.pixels.size() != p.pixelCount() * perPixel) std::abort();
    if (p.pixelCount() * p.frames.size() <= 32 * 32 * 4) {
        pw::Palette256 palette{};
        for (int i = 0; i < 256; ++i) palette[static_cast<std::size_t>(i)] = {std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i)};
        for (const pw::Dither d : {pw::Dither::None, pw::Dither::Diffuse, pw::Dither::Ordered}) {
            const pw::MapResult m = pw::MapPicture(p, palette, {d, {}, 0});
            if (!m.ok() || m->frames.size() != p.frames.size()) std::abort();
        }
    }
    return 0;
}
