/*
 * Converts decoded pictures to sRGB through Little CMS, using an embedded ICC profile. OpenProfile
 * reads the profile bytes, ToSrgb builds a transform into a newly created sRGB profile, and
 * ApplyProfile chooses the pixel layout from the profile's colour space and the picture's kind.
 * Grey profiles go through a 256-entry table, indexed pictures convert only their palette, and
 * RGBA frames are converted in place, one row at a time. CmykToRgba converts CMYK pixels in place
 * with a usable CMYK profile, or else with a plain ink formula.
 */
#include "imaging/picture_readers.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pw {

namespace {

struct ProfileCloser {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(p);
    }
};
struct TransformDeleter {
    void operator()(void* t) const {
        if (t) cmsDeleteTransform(t);
    }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;
using TransformPtr = std::unique_ptr<void, TransformDeleter>;

// Little CMS reports through a global handler; a profile we cannot use is simply not applied.
void Silent(cmsContext, cmsUInt32Number, const char*) {}

ProfilePtr OpenProfile(const std::uint8_t* data, std::size_t size) {
    cmsSetLogErrorHandler(Silent);
    // Anything shorter than the 128-byte ICC header is rejected. So is anything too large for
    // cmsUInt32Number. The handler is set before every open so that errors stay silent.
    if (!data || size < 128 || size > 0xFFFFFFFFu) return ProfilePtr(nullptr);
    return ProfilePtr(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
}

TransformPtr ToSrgb(void* from, cmsUInt32Number inFormat, cmsUInt32Number outFormat, cmsUInt32Number flags = 0) {
    ProfilePtr srgb(cmsCreate_sRGBProfile());
    if (!srgb) return TransformPtr(nullptr);
    return TransformPtr(cmsCreateTransform(from, inFormat, srgb.get(), outFormat, INTENT_PERCEPTUAL,
                                           flags | cmsFLAGS_NOCACHE));
}

// Converts the picture's colours from `profile` to sRGB; false when the profile cannot be used.
bool ApplyProfile(const ProfilePtr& profile, Picture& picture);

}  // namespace

bool ApplyIccProfile(const std::uint8_t* data, std::size_t size, Picture& picture) {
    return ApplyProfile(OpenProfile(data, size), picture);
}

namespace {

bool ApplyProfile(const ProfilePtr& profile, Picture& picture) {
    if (!profile) return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
    if (space == cmsSigGrayData) {
        // A grey picture was expanded to equal R, G and B: a table of its 256 greys does it,
        // worked out in 16 bits (the darkest greys of a linear curve are steep).
        TransformPtr t = ToSrgb(profile.get(), TYPE_GRAY_16, TYPE_RGB_16);
        if (!t) return false;
        std::uint16_t grey[256], wide[256 * 3];
        // Multiplying by 257 spreads 0..255 over the whole 16-bit range: 255 * 257 = 65535.
        for (int i = 0; i < 256; ++i) grey[i] = static_cast<std::uint16_t>(i * 257);
        cmsDoTransform(t.get(), grey, wide, 256);
        std::uint8_t rgb[256 * 3];
        // Rounds back to 8 bits. For example, 65535 gives (65535 + 128) / 257 = 255, and 300 gives
        // 428 / 257 = 1.
        for (int i = 0; i < 256 * 3; ++i) rgb[i] = static_cast<std::uint8_t>((wide[i] + 128) / 257);
        if (picture.kind == Picture::Kind::Indexed) {
            for (Rgb& c : picture.colours) {
                // In an indexed grey picture, each palette entry's r is taken as its grey level.
                const std::uint8_t* g = rgb + 3 * c.r;
                c = {g[0], g[1], g[2]};
            }
            return true;
        }
        for (Picture::Frame& f : picture.frames)
            for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4) {
                // R stands for the grey because R, G and B are equal here.
                const std::uint8_t* g = rgb + 3 * f.pixels[i];
                f.pixels[i] = g[0];
                f.pixels[i + 1] = g[1];
                f.pixels[i + 2] = g[2];
            }
        return true;
    }
    if (space != cmsSigRgbData) return false;
    if (picture.kind == Picture::Kind::Indexed) {
        TransformPtr t = ToSrgb(profile.get(), TYPE_RGB_8, TYPE_RGB_8);
        if (!t) return false;
        std::uint8_t in[256 * 3], out[256 * 3];
        // All 256 palette entries are converted, whether or not the frames use them.
        for (int i = 0; i < 256; ++i) {
            in[3 * i] = picture.colours[i].r;
            in[3 * i + 1] = picture.colours[i].g;
            in[3 * i + 2] = picture.colours[i].b;
        }
        cmsDoTransform(t.get(), in, out, 256);
        for (int i = 0; i < 256; ++i) picture.colours[i] = {out[3 * i], out[3 * i + 1], out[3 * i + 2]};
        return true;
    }
    // cmsFLAGS_COPY_ALPHA carries each pixel's alpha through unchanged.
    TransformPtr t = ToSrgb(profile.get(), TYPE_RGBA_8, TYPE_RGBA_8, cmsFLAGS_COPY_ALPHA);
    if (!t) return false;
    for (Picture::Frame& f : picture.frames)
        for (std::size_t row = 0; row < static_cast<std::size_t>(picture.height); ++row) {
            // Rows are width * 4 bytes apart. Converting one row per call keeps the pixel count
            // within cmsUInt32Number.
            std::uint8_t* p = f.pixels.data() + row * picture.width * 4;
            cmsDoTransform(t.get(), p, p, static_cast<cmsUInt32Number>(picture.width));
        }
    return true;
}

}  // namespace

bool CmykToRgba(std::uint8_t* pixels, std::size_t count, bool inverted, const std::uint8_t* data,
                std::size_t size) {
    ProfilePtr profile = OpenProfile(data, size);
    if (profile && cmsGetColorSpace(profile.get()) == cmsSigCmykData) {
        TransformPtr t = ToSrgb(profile.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_RGBA_8);
        if (t) {
            // In place is allowed when the output is no wider than the input: both are 4 bytes.
            constexpr std::size_t kChunk = 4096;
            // Chunks of 4096 pixels keep each call's count within cmsUInt32Number, however large
            // count is.
            for (std::size_t at = 0; at < count; at += kChunk) {
                const std::size_t n = std::min(kChunk, count - at);
                cmsDoTransform(t.get(), pixels + at * 4, pixels + at * 4, static_cast<cmsUInt32Number>(n));
            }
            // The transform is made without cmsFLAGS_COPY_ALPHA, so the alpha byte is set to
            // opaque afterwards.
            for (std::size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
            return true;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        // Uninverted data counts ink, so it is flipped first. For example, no ink (0) becomes 255,
        // and full ink becomes 0.
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now 255 means no ink.
        p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[3] = 255;
    }
    // The result is true only when no profile bytes were given. It is false when a profile came
    // but could not be used.
    return !data || size == 0;  // a profile given but not used
}

}  // namespace pw
