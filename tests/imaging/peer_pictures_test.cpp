// Every picture of the other projects' reader test suites in tests/data/peer-pictures (PngSuite
// and the BMP Suite; origin and licence in its README), read by our readers: a good one gives the
// colours ImageMagick's `convert` gives (decoded at test time to 16-bit RGBA and rounded to 8
// bits, so its own rounding does not count), within 1 in every channel, colour compared only where
// a pixel is not wholly transparent; a questionable one (bmpsuite/q) is read so, refused in one
// line, or read as documented below where ImageMagick 6 reads it otherwise; a bad one
// (bmpsuite/b) is refused in one line or read without harm, taking little memory either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "imaging/picture.h"
#include "support/peak_memory.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

const std::string kData = PW_TEST_DATA_DIR "/peer-pictures/";

struct Documented {
    const char* file;
    const char* reference;   // the file whose look ImageMagick gives for it; empty: itself
    bool alpha;               // whether the fourth byte is compared
    std::array<int, 4> bits;  // the high bits of each channel compared
    const char* why;
};

// Where we read a questionable file otherwise than ImageMagick 6, and why ours is the sensible way.
const Documented kDocumented[] = {
    {"bmpsuite/q/pal8os2v2.bmp", "bmpsuite/g/pal8.bmp", true, {8, 8, 8, 8},
     "ImageMagick 6 takes the colours of a 64-byte OS/2 header from the wrong place; the picture is pal8's"},
    {"bmpsuite/q/pal8oversizepal.bmp", "bmpsuite/g/pal8.bmp", true, {8, 8, 8, 8},
     "ImageMagick 6 refuses a colour table of more than 256 entries; the first 256 make pal8's picture"},
    {"bmpsuite/q/rgba32abf.bmp", "bmpsuite/q/rgba32.bmp", true, {8, 8, 8, 8},
     "ImageMagick 6 does not read BI_ALPHABITFIELDS; the masks are rgba32's"},
    {"bmpsuite/q/rgb16-231.bmp", "", true, {2, 3, 1, 8},
     "ImageMagick 6 shifts a channel of n bits left, we scale it to the full range: they agree in its n bits"},
    {"bmpsuite/q/rgba16-4444.bmp", "", true, {4, 4, 4, 4},
     "ImageMagick 6 shifts a channel of n bits left, we scale it to the full range: they agree in its n bits"},
    {"bmpsuite/q/rgb32fakealpha.bmp", "", false, {8, 8, 8, 8},
     "the fourth byte of a plain 32-bit pixel is no opacity; ImageMagick 6 takes it as one"},
};

// Questionable files this program refuses, each in one line.
const char* const kRefused[] = {
    "bmpsuite/q/pal2.bmp",          // 2 bits a pixel is no BMP kind
    "bmpsuite/q/pal8os2v2-16.bmp",  // a 16-byte OS/2 header
    "bmpsuite/q/rgb24jpeg.bmp",     // a JPEG inside a BMP
    "bmpsuite/q/rgb24png.bmp",      // a PNG inside a BMP
};

// What ImageMagick's convert makes of a file: 8-bit RGBA, empty when it reads none.
Bytes Reference(const std::string& path) {
    Bytes wide;
    if (FILE* f = popen(("convert '" + path + "[0]' -depth 16 -endian LSB rgba:- 2>/dev/null").c_str(), "r")) {
        std::uint8_t buffer[1 << 14];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) wide.insert(wide.end(), buffer, buffer + n);
        pclose(f);
    }
    Bytes out(wide.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned v = wide[2 * i] | wide[2 * i + 1] << 8;
        out[i] = static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
    }
    return out;
}

bool HaveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// The first pixel (as "x,y: ours vs theirs") where the two differ by more than 1 in the bits
// compared; empty when none does.
std::string FirstDifference(const Picture& p, const Bytes& theirs, bool alpha, const std::array<int, 4>& bits) {
    const Bytes ours = FrameRgba(p, 0);
    if (theirs.size() != ours.size()) return "ImageMagick gives " + std::to_string(theirs.size() / 4) + " pixels";
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        const bool seen = !alpha || ours[i + 3] > 0 || theirs[i + 3] > 0;
        for (std::size_t c = 0; c < 4; ++c) {
            if ((c < 3 && !seen) || (c == 3 && !alpha)) continue;
            const int shift = 8 - bits[c];
            if (std::abs((ours[i + c] >> shift) - (theirs[i + c] >> shift)) > (shift ? 0 : 1)) {
                const std::size_t k = i / 4, w = static_cast<std::size_t>(p.width);
                auto rgba = [&](const Bytes& b) {
                    return std::to_string(b[i]) + " " + std::to_string(b[i + 1]) + " " + std::to_string(b[i + 2]) + " " +
                           std::to_string(b[i + 3]);
                };
                return std::to_string(k % w) + "," + std::to_string(k / w) + ": " + rgba(ours) + " vs " + rgba(theirs);
            }
        }
    }
    return {};
}

// Read without harm: a sane size and frames that hold exactly its pixels.
void ExpectSane(const Picture& p) {
    EXPECT_GT(p.width, 0);
    EXPECT_GT(p.height, 0);
    ASSERT_FALSE(p.frames.empty());
    for (const Picture::Frame& f : p.frames)
        EXPECT_EQ(f.pixels.size(), p.pixelCount() * (p.kind == Picture::Kind::Indexed ? 1 : 4));
}

TEST(PeerPictures, EveryPictureIsReadAsViewersReadItOrRefusedInOneLine) {
    if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    std::size_t good = 0, questionable = 0, bad = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        const std::string name = fs::relative(entry.path(), kData).string();
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".png" && ext != ".bmp")) continue;
        SCOPED_TRACE(name);
        PictureResult r;
        const long grewKiB = PeakGrowthKiB([&] { r = ReadPictureFile(entry.path().string()); });
        if (!r.ok()) {
            EXPECT_EQ(r.error().find('\n'), std::string::npos) << r.error();
        }
        if (grewKiB >= 0) {
            EXPECT_LT(grewKiB, 8 * 1024) << "peak growth in KiB";
        }

        if (name.rfind("bmpsuite/b/", 0) == 0) {
            ++bad;
            if (r.ok()) ExpectSane(r.value());
            continue;
        }
        const bool isQuestionable = name.rfind("bmpsuite/q/", 0) == 0;
        questionable += isQuestionable;
        good += !isQuestionable;
        if (std::find_if(std::begin(kRefused), std::end(kRefused), [&](const char* f) { return name == f; }) != std::end(kRefused)) {
            EXPECT_FALSE(r.ok()) << "read, though documented as refused";
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error();
        ExpectSane(r.value());
        const Documented* doc = nullptr;
        for (const Documented& d : kDocumented)
            if (name == d.file) doc = &d;
        SCOPED_TRACE(doc ? doc->why : "compared as it is");
        const std::string reference = doc && *doc->reference ? kData + doc->reference : entry.path().string();
        EXPECT_EQ(FirstDifference(r.value(), Reference(reference), doc ? doc->alpha : true,
                                  doc ? doc->bits : std::array<int, 4>{8, 8, 8, 8}),
                  "");
    }
    // The suites are all there.
    EXPECT_EQ(good, 60u + 23u);
    EXPECT_EQ(questionable, 23u);
    EXPECT_EQ(bad, 14u);
}

}  // namespace
}  // namespace pw
