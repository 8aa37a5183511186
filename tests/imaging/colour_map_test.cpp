// Matching colours to a palette: the fast search against a search through every entry, the
// dithering modes, animations, transparency, reserved indices and the optimised palette.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "imaging/colour_map.h"
#include "imaging/palette_quantize.h"
#include "support/colour_difference.h"

namespace pw {
namespace {

Palette256 RandomPalette(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Palette256 p{};
    for (Rgb& c : p) c = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    return p;
}

// A palette like a game's: ramps of a few hues, and repeated entries (ties).
Palette256 RampPalette() {
    Palette256 p{};
    const Rgb hues[8] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 200, 0}, {150, 80, 40}, {0, 200, 200}, {200, 0, 200}};
    for (int i = 0; i < 256; ++i) {
        const Rgb h = hues[i / 32];
        const int t = i % 32;
        p[static_cast<std::size_t>(i)] = {std::uint8_t(h.r * t / 31), std::uint8_t(h.g * t / 31), std::uint8_t(h.b * t / 31)};
    }
    return p;
}

Picture Rgba(int w, int h, const std::function<void(int, int, std::uint8_t*)>& fill, int frames = 1) {
    Picture p;
    p.width = w;
    p.height = h;
    p.frames.resize(static_cast<std::size_t>(frames));
    for (auto& f : p.frames) {
        f.pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) fill(x, y, f.pixels.data() + (y * w + x) * 4);
    }
    return p;
}

// A photo-like test picture: gradients with noise.
Picture Photo(int w, int h, std::uint32_t seed = 1) {
    std::mt19937 rng(seed);
    return Rgba(w, h, [&](int x, int y, std::uint8_t* o) {
        const int n = static_cast<int>(rng() % 21) - 10;
        o[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / w + n, 0, 255));
        o[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / h + n, 0, 255));
        o[2] = static_cast<std::uint8_t>(std::clamp(128 + (x - y) / 2 + n, 0, 255));
        o[3] = 255;
    });
}

TEST(PaletteMatcher, AgreesWithBruteForceOnRandomColours) {
    std::mt19937 rng(18);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Setup {
        Palette256 palette;
        IndexSet avoid;
    };
    IndexSet some;
    for (int i = 0; i < 256; i += 3) some.set(static_cast<std::size_t>(i));
    IndexSet allButTwo;
    allButTwo.set();
    allButTwo.reset(17);
    allButTwo.reset(200);
    const std::vector<Setup> setups = {{RandomPalette(1), {}}, {RandomPalette(2), some}, {RampPalette(), {}},
                                       {RampPalette(), some}, {RandomPalette(3), allButTwo}, {Palette256{}, {}}};
    for (const Setup& s : setups) {
        const PaletteMatcher m(s.palette, s.avoid);
        for (int i = 0; i < 20000; ++i) {
            // sRGB colours, and linear-light ones as diffusion makes them.
            const Lab c = i % 2 ? SrgbToOklab({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())})
                                : LinearToOklab({unit(rng), unit(rng), unit(rng)});
            const int fast = m.nearest(c), slow = m.nearestBruteForce(c);
            ASSERT_EQ(fast, slow) << "colour " << c.L << " " << c.a << " " << c.b;
            ASSERT_FALSE(s.avoid.test(static_cast<std::size_t>(fast)));
        }
        // The search through a slope, four entries at a time, against one entry at a time (the
        // first of equals winning), for colours beyond the gamut too.
        std::uniform_real_distribution<float> wide(-0.3f, 1.3f), slope(-2.0f, 2.0f);
        for (int i = 0; i < 2000; ++i) {
            std::array<float, 9> J;
            for (float& v : J) v = slope(rng);
            const LightMetric metric = MetricOf(J);
            const auto& u = metric.u;
            const Linear c = i % 4 ? Linear{wide(rng), wide(rng), wide(rng)} : m.linear(m.allowed()[i % m.allowed().size()]);
            int slow = -1;
            float bestD = 0;
            for (const std::uint8_t k : m.allowed()) {
                const float dr = c.r - m.linear(k).r, dg = c.g - m.linear(k).g, db = c.b - m.linear(k).b;
                const float x = u[0] * dr + u[1] * dg + u[2] * db, y = u[3] * dg + u[4] * db, z = u[5] * db;
                const float d = x * x + y * y + z * z;
                if (slow < 0 || d < bestD) slow = k, bestD = d;
                // The measure is the length of J d.
                const float jx = J[0] * dr + J[1] * dg + J[2] * db, jy = J[3] * dr + J[4] * dg + J[5] * db,
                            jz = J[6] * dr + J[7] * dg + J[8] * db;
                ASSERT_NEAR(d, jx * jx + jy * jy + jz * jz, 1e-3f * (1 + d));
            }
            ASSERT_EQ(m.nearestThrough(metric, c), slow) << "colour " << c.r << " " << c.g << " " << c.b;
        }
    }
}

TEST(MapPicture, NearestMappingAgreesWithBruteForceForEveryPixel) {
    // Pictures are converted to OKLab many pixels at a time and searched through cells; every
    // pixel must still get what a search through all entries gives for its own colour. Sizes
    // leave partial runs and vectors; partly transparent pixels are shown over black.
    std::mt19937 rng(7);
    const Picture noise = Rgba(97, 13, [&](int, int, std::uint8_t* o) {
        for (int c = 0; c < 4; ++c) o[c] = std::uint8_t(rng());
        if (rng() % 2) o[3] = 255;
    });
    const Picture photo = Photo(203, 61);
    IndexSet some;
    for (int i = 0; i < 256; i += 3) some.set(static_cast<std::size_t>(i));
    for (const Picture* p : {&noise, &photo})
        for (const auto& [palette, avoid] : {std::pair{RampPalette(), IndexSet{}}, std::pair{RandomPalette(4), some}}) {
            const MapResult r = MapPicture(*p, palette, {Dither::None, avoid, 5});
            ASSERT_TRUE(r.ok());
            const PaletteMatcher m(palette, avoid);
            for (std::size_t i = 0; i < p->pixelCount(); ++i) {
                const std::uint8_t* px = &p->frames[0].pixels[i * 4];
                const float a = px[3] / 255.0f;
                const int want = px[3] < 128 ? 5
                                             : m.nearestBruteForce(LinearToOklab(
                                                   {SrgbToLinear(px[0]) * a, SrgbToLinear(px[1]) * a, SrgbToLinear(px[2]) * a}));
                ASSERT_EQ(r->frames[0][i], want) << "pixel " << i;
            }
        }
}

TEST(PaletteMatcher, NearestIsPerceptualNotPlainRgb) {
    // Plain RGB distance calls (0,0,120) nearer to black than to (40,40,180); the eye does not.
    Palette256 p{};
    p[1] = {40, 40, 180};
    const PaletteMatcher m(p, {});
    EXPECT_EQ(m.nearest(SrgbToOklab({0, 0, 120})), 1);
}

TEST(MapPicture, EveryModeIsDeterministicAndUsesOnlyAllowedIndices) {
    const Picture photo = Photo(64, 48);
    const auto parsed = ParseIndexList("0,240-255,31");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const IndexSet avoid = parsed.value();
    for (const Dither d : {Dither::None, Dither::Diffuse, Dither::Ordered}) {
        SCOPED_TRACE(DitherName(d));
        const MapResult a = MapPicture(photo, RampPalette(), {d, avoid, 0});
        const MapResult b = MapPicture(photo, RampPalette(), {d, avoid, 0});
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(a->frames, b->frames);
        for (const std::uint8_t k : a->frames[0]) ASSERT_FALSE(avoid.test(k)) << int(k);
    }
}

TEST(MapPicture, DitheringKeepsTheAverageColour) {
    // A flat colour between two palette entries: nearest takes one of them, the dithers mix both
    // so that the average light is the source's.
    Palette256 p{};
    p[1] = {255, 255, 255};
    const Picture grey = Rgba(32, 32, [](int, int, std::uint8_t* o) { o[0] = o[1] = o[2] = 188, o[3] = 255; });  // half the light
    for (const Dither d : {Dither::None, Dither::Diffuse, Dither::Ordered}) {
        const MapResult r = MapPicture(grey, p, {d, {}, 0});
        double white = 0;
        for (const std::uint8_t k : r->frames[0]) white += k;
        white /= static_cast<double>(r->frames[0].size());
        if (d == Dither::None) {
            EXPECT_TRUE(white == 0.0 || white == 1.0);
        } else {
            EXPECT_NEAR(white, 0.5, 0.05) << DitherName(d);
        }
    }
}

// A palette whose entries near a saturated yellow-green are all paler (a ramp of a greyish
// green): the colour is a mix of distant entries only, pure green, yellow and black.
Palette256 PaleRampPalette() {
    Palette256 p{};
    p[1] = {255, 0, 0}, p[2] = {0, 200, 0}, p[3] = {0, 0, 255}, p[4] = {255, 255, 0}, p[5] = {255, 255, 255};
    for (int i = 0; i < 32; ++i)
        p[static_cast<std::size_t>(6 + i)] = {std::uint8_t(100 + i * 3), std::uint8_t(150 + i * 3), std::uint8_t(70 + i * 2)};
    return p;
}

TEST(MapPicture, DiffusionReachesFlatSaturatedColours) {
    // Saturated colours that lie between far-apart entries of a palette: the mix that diffusion
    // makes of a flat patch must average to the colour itself, as the eye sees it.
    struct Case {
        Rgb colour;
        Palette256 palette;
    };
    const Case cases[] = {{{46, 194, 126}, RampPalette()}, {{220, 20, 60}, RampPalette()}, {{0, 150, 136}, RampPalette()},
                          {{255, 140, 26}, RampPalette()}, {{120, 60, 200}, RampPalette()}, {{30, 130, 220}, RampPalette()},
                          {{160, 210, 40}, RampPalette()}, {{230, 60, 150}, RampPalette()},
                          {{160, 210, 40}, PaleRampPalette()}, {{120, 200, 20}, PaleRampPalette()}};
    constexpr int kSide = 40, kEdge = 4;  // the edge, where the mix starts, is left out
    for (const auto& [c, palette] : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const Picture flat = Rgba(kSide, kSide, [&](int, int, std::uint8_t* o) { o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = 255; });
        const MapResult r = MapPicture(flat, palette, {Dither::Diffuse, {}, 0});
        ASSERT_TRUE(r.ok());
        float mean[3] = {};
        for (int y = kEdge; y < kSide - kEdge; ++y)
            for (int x = kEdge; x < kSide - kEdge; ++x) {
                const Linear p = ToLinear(palette[r->frames[0][static_cast<std::size_t>(y * kSide + x)]]);
                mean[0] += p.r, mean[1] += p.g, mean[2] += p.b;
            }
        for (float& m : mean) m /= float((kSide - 2 * kEdge) * (kSide - 2 * kEdge));
        const Linear s = ToLinear(c);
        const float source[3] = {s.r, s.g, s.b};
        EXPECT_LT(test::De2000(test::ToCieLab(source), test::ToCieLab(mean)), 2.0);
    }
}

TEST(MapPicture, DiffusionShowsColoursThePaletteHoldsAsTheyAre) {
    // Shaded greys between the palette's (light owed everywhere) run into a black background and
    // a white fill, both colours of the palette: no dot of another colour may appear in them.
    const Palette256 palette = RampPalette();
    constexpr int kW = 48, kH = 24;
    const Picture picture = Rgba(kW, kH, [](int x, int y, std::uint8_t* o) {
        const auto v = static_cast<std::uint8_t>(x < 16 ? 0 : x < 32 ? 20 + 4 * (x - 16) + y : 255);
        o[0] = o[1] = o[2] = v, o[3] = 255;
    });
    const MapResult r = MapPicture(picture, palette, {Dither::Diffuse, {}, 0});
    ASSERT_TRUE(r.ok());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x >= 16 && x < 32) continue;
            const Rgb& shown = palette[r->frames[0][static_cast<std::size_t>(y * kW + x)]];
            ASSERT_EQ(shown.r, x < 16 ? 0 : 255) << "at " << x << "," << y;
        }
}

TEST(MapPicture, UnchangedPixelsKeepTheirIndexAcrossFrames) {
    Picture anim = Photo(40, 30);
    anim.frames.push_back(anim.frames[0]);
    anim.frames.push_back(anim.frames[0]);
    // Frame 2 changes a block in the middle; frame 3 the top-left corner.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x) anim.frames[1].pixels[static_cast<std::size_t>((y * 40 + x) * 4)] ^= 0x55;
    anim.frames[2] = anim.frames[1];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) anim.frames[2].pixels[static_cast<std::size_t>((y * 40 + x) * 4 + 1)] ^= 0x33;
    for (const Dither d : {Dither::None, Dither::Diffuse, Dither::Ordered}) {
        SCOPED_TRACE(DitherName(d));
        const MapResult r = MapPicture(anim, RampPalette(), {d, {}, 0});
        ASSERT_EQ(r->frames.size(), 3u);
        for (std::size_t f = 1; f < 3; ++f)
            for (std::size_t i = 0; i < r->frames[f].size(); ++i) {
                if (std::memcmp(&anim.frames[f].pixels[i * 4], &anim.frames[f - 1].pixels[i * 4], 4) == 0) {
                    ASSERT_EQ(r->frames[f][i], r->frames[f - 1][i]) << "frame " << f << " pixel " << i;
                }
            }
    }
}

TEST(MapPicture, ContentThatOnlyMovesKeepsItsColours) {
    // A pan across a photo-like picture: the dithers must not lay a pattern fixed to the screen
    // over what moves, or it crawls. Each frame shows the picture 2 pixels further right and 1
    // further down.
    constexpr int kW = 48, kH = 32, kFrames = 6, kDx = 2, kDy = 1;
    const Picture photo = Photo(kW + kDx * kFrames, kH + kDy * kFrames, 7);
    Picture clip = Rgba(kW, kH, [](int, int, std::uint8_t*) {}, kFrames);
    for (int f = 0; f < kFrames; ++f)
        for (int y = 0; y < kH; ++y)
            std::memcpy(&clip.frames[static_cast<std::size_t>(f)].pixels[static_cast<std::size_t>(y * kW * 4)],
                        &photo.frames[0].pixels[static_cast<std::size_t>(((y + f * kDy) * photo.width + f * kDx) * 4)], kW * 4);
    for (const Dither d : {Dither::Diffuse, Dither::Ordered}) {
        SCOPED_TRACE(DitherName(d));
        const MapResult r = MapPicture(clip, RampPalette(), {d, {}, 0});
        ASSERT_TRUE(r.ok());
        int moved = 0, changed = 0;
        for (int f = 1; f < kFrames; ++f)
            for (int y = 0; y + kDy < kH; ++y)
                for (int x = 0; x + kDx < kW; ++x) {
                    const auto now = static_cast<std::size_t>(y * kW + x), was = static_cast<std::size_t>((y + kDy) * kW + x + kDx);
                    ++moved;
                    changed += r->frames[static_cast<std::size_t>(f)][now] != r->frames[static_cast<std::size_t>(f) - 1][was];
                }
        EXPECT_LT(changed * 100, moved) << changed << " of " << moved << " moved pixels changed colour";
    }
}

TEST(MapPicture, TransparentPixelsTakeTheChosenIndexOthersShowOverBlack) {
    // Grey ramp palette: entry k is grey k.
    Palette256 greys{};
    for (int i = 0; i < 256; ++i) greys[static_cast<std::size_t>(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    const std::uint8_t alphas[4] = {0, 127, 128, 255};
    const Picture p = Rgba(4, 1, [&](int x, int, std::uint8_t* o) { o[0] = o[1] = o[2] = 255, o[3] = alphas[x]; });
    for (const Dither d : {Dither::None, Dither::Diffuse, Dither::Ordered}) {
        SCOPED_TRACE(DitherName(d));
        const MapResult r = MapPicture(p, greys, {d, {}, 7});
        const Bytes& px = r->frames[0];
        EXPECT_EQ(px[0], 7);
        EXPECT_EQ(px[1], 7);
        EXPECT_NEAR(px[2], 188, 2);  // white at half opacity over black: half the light
        EXPECT_EQ(px[3], 255);
    }
    // An indexed picture's transparency counts the same way.
    Picture indexed;
    indexed.kind = Picture::Kind::Indexed;
    indexed.indexBits = 8;
    indexed.width = 2;
    indexed.height = 1;
    indexed.colours[1] = {255, 255, 255};
    indexed.alpha.fill(255);
    indexed.alpha[0] = 0;
    indexed.frames.push_back({{0, 1}, 0});
    const MapResult r = MapPicture(indexed, greys, {Dither::None, {}, 9});
    EXPECT_EQ(r->frames[0], (Bytes{9, 255}));
}

TEST(MapPicture, AvoidingEveryIndexIsAnError) {
    IndexSet all;
    all.set();
    EXPECT_FALSE(MapPicture(Photo(4, 4), RampPalette(), {Dither::None, all, 0}).ok());
    for (const char* bad : {"3,9-2", "256", "1,,2"}) EXPECT_FALSE(ParseIndexList(bad).ok()) << bad;
    const auto out = ParseIndexList("0,240-255");
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->count(), 17u);
}

TEST(OptimalPalette, HoldsAFewColoursExactlyAndLeavesReservedIndicesFree) {
    const Rgb four[4] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {200, 200, 200}};
    Picture p = Rgba(8, 8, [&](int x, int y, std::uint8_t* o) {
        const Rgb c = four[(x / 4) + 2 * (y / 4)];
        o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = x == 0 && y == 0 ? 0 : 255;
    });
    const IndexSet avoid = ParseIndexList("1-10").value();
    const MapOptions options{Dither::Diffuse, avoid, 0};
    const QuantizeResult q = OptimalPalette({&p}, options);
    ASSERT_TRUE(q.ok()) << q.error();
    const QuantizeResult again = OptimalPalette({&p}, options);
    EXPECT_EQ(q.value(), again.value());
    std::set<int> used;
    for (const Rgb& c : four) {
        bool found = false;
        for (int i = 0; i < 256; ++i)
            if (q.value()[static_cast<std::size_t>(i)] == c) {
                found = true;
                used.insert(i);
            }
        EXPECT_TRUE(found);
    }
    for (const int i : used) EXPECT_TRUE(i > 10) << i;  // not 0 (transparent) nor 1-10
    // Mapped with its own palette, every pixel is its colour exactly.
    const MapResult r = MapPicture(p, q.value(), options);
    for (int i = 1; i < 64; ++i) {
        const Rgb got = q.value()[r->frames[0][static_cast<std::size_t>(i)]];
        const std::uint8_t* src = &p.frames[0].pixels[static_cast<std::size_t>(i * 4)];
        EXPECT_EQ(got, (Rgb{src[0], src[1], src[2]}));
    }
    EXPECT_EQ(r->frames[0][0], 0);
}

// Pictures of more colours than the histogram counts exactly are counted coarser, in bounded
// memory, and every pixel is still counted: 512 x 512 colours, each once.
TEST(OptimalPalette, ManyColoursAreCountedCoarserInBoundedMemory) {
    Bytes rgba;
    for (std::uint32_t i = 0; i < 512 * 512; ++i)
        rgba.insert(rgba.end(), {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t((i >> 16) * 64 + (i & 0x3F)), 255});
    rgba.insert(rgba.end(), {255, 255, 255, 255});  // and white once more
    ColourHistogram h;
    h.add(rgba);
    EXPECT_LE(h.colours(), ColourHistogram::kMaxColours);
    EXPECT_GE(h.coarseness(), 1);
    std::uint64_t pixels = 0;
    bool white = false;
    for (const auto& [c, n] : h.entries()) {
        pixels += n;
        white |= c.r >= 253 && c.g >= 253 && c.b >= 253;
    }
    EXPECT_EQ(pixels, 512u * 512u + 1);
    EXPECT_TRUE(white);  // a group of colours shows the mean of its pixels, not its lowest corner
    const QuantizeResult q = OptimalPalette(h, {Dither::Diffuse, {}, 0});
    ASSERT_TRUE(q.ok()) << q.error();
}

}  // namespace
}  // namespace pw
