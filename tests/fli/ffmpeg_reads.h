#pragma once
// Every animation a test hands to ReadByFfmpegToo is decoded once more by FFmpeg's FLIC decoder
// when the test program ends, and each frame it gives must equal ours: the files we write are
// read by other players, not only by our own decoder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file_io.h"
#include "base/little_endian.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_test_util.h"
#include "support/temp_dir.h"

namespace pw::test {

struct FfmpegCase {
    std::string what;
    Bytes file;
};

inline std::vector<FfmpegCase>& FfmpegCases() {
    static std::vector<FfmpegCase> cases;
    return cases;
}

// Files of every test, each once.
inline Bytes ReadByFfmpegToo(Bytes file, const std::string& what = {}) {
    static std::set<Bytes> seen;
    if (!file.empty() && seen.insert(file).second) {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        FfmpegCases().push_back({(t ? std::string(t->name()) + ": " : std::string()) + what, file});
    }
    return file;
}

// Our writers, with what they write kept for FFmpeg.
inline Bytes WrittenAnimation(const std::uint8_t* frames, int w, int h, int n, const Palette256& palette,
                              std::uint32_t speedMs = 70, const std::vector<FliPalette>& changes = {},
                              FliFrameKinds kinds = FliFrameKinds::Smallest) {
    return ReadByFfmpegToo(EncodeFliAnimation(frames, w, h, n, palette, speedMs, changes, kinds));
}
inline Bytes WrittenFrameFile(const Bytes& loaded, const std::uint8_t* pixels, int w, int h,
                              const Palette256& palette) {
    return ReadByFfmpegToo(BuildFliFrameFile(loaded, pixels, w, h, palette));
}
// EncodeFliDocument or EncodeFliFrame on doc; true when it encoded.
inline bool WrittenSave(FliDocument& doc, Result<void> (*encode)(FliDocument&) = EncodeFliDocument) {
    if (!encode(doc).ok()) return false;
    ReadByFfmpegToo(doc.FliBytes);
    return true;
}

// Our decoding of `file` as FFmpeg gives it: each frame's RGB, in the palette in effect at that
// frame.
inline Bytes OurRgbFrames(const Bytes& file, int& frames, int& frameBytes) {
    const FliDocument doc = DecodeBytes(file);
    frames = doc.FliFrameCount;
    frameBytes = static_cast<int>(doc.frameBytes()) * 3;
    Bytes rgb;
    rgb.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(frameBytes));
    for (int k = 1; k <= frames; ++k) {
        Palette256 pal{};
        for (const FliPalette& p : doc.FliPalettes)
            if (p.frame <= k) pal = p.colours;
        const std::uint8_t* px = doc.frame(k);
        for (std::size_t i = 0; i < doc.frameBytes(); ++i) {
            const Rgb& c = pal[px[i]];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return rgb;
}

// FFmpeg's frames of each file as RGB, one after the other, into path + ".rgb", many files to one
// FFmpeg process; false when it fails (its messages in err).
inline bool FfmpegRgbFrames(const std::vector<std::string>& paths, std::string& err) {
    std::string cmd = "ffmpeg -nostdin -v error";
    for (const std::string& p : paths) cmd += " -i '" + p + "'";
    for (std::size_t i = 0; i < paths.size(); ++i)
        cmd += " -map " + std::to_string(i) + " -f rawvideo -pix_fmt rgb24 -fps_mode passthrough '" + paths[i] + ".rgb'";
    const std::string log = paths[0] + ".log";
    const int status = system((cmd + " 2>'" + log + "'").c_str());
    err = TempDir::read(log);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool HaveFfmpeg() { return system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Where FFmpeg's frames differ from ours, in words; empty when they are equal.
inline std::string FfmpegDifference(const Bytes& file, const Bytes& theirs) {
    int frames = 0, frameBytes = 0;
    const Bytes ours = OurRgbFrames(file, frames, frameBytes);
    const std::size_t fb = static_cast<std::size_t>(frameBytes);
    // FFmpeg also shows the ring frame, which brings back frame 1.
    if (fb == 0 || (theirs.size() != ours.size() && theirs.size() != ours.size() + fb))
        return std::to_string(fb ? theirs.size() / fb : 0) + " frames from FFmpeg, " + std::to_string(frames) + " ours";
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const std::size_t mine = i < ours.size() ? i : i - ours.size();
        if (theirs[i] != ours[mine]) {
            const std::size_t px = (i % fb) / 3;
            const int w = getLe16(&file[8]);
            return "frame " + std::to_string(i / fb + 1) + " of " + std::to_string(frames) + " (" + std::to_string(w) +
                   " x " + std::to_string(getLe16(&file[10])) + ") differs first at x " + std::to_string(px % w) +
                   ", y " + std::to_string(px / w);
        }
    }
    return {};
}

class FfmpegReadsOurFiles : public ::testing::Environment {
public:
    void TearDown() override {
        if (FfmpegCases().empty()) return;
        if (!HaveFfmpeg()) {
            // ./run test installs it; only a hand-made build may lack it.
            if (getenv("CI")) ADD_FAILURE() << "FFmpeg is needed to check the animations we write";
            else printf("FFmpeg not found: %zu animations not checked with it\n", FfmpegCases().size());
            return;
        }
        TempDir dir;
        constexpr std::size_t kBatch = 48;
        int failed = 0;
        for (std::size_t first = 0; first < FfmpegCases().size(); first += kBatch) {
            const std::size_t end = std::min(FfmpegCases().size(), first + kBatch);
            std::vector<std::string> paths;
            for (std::size_t i = first; i < end; ++i) {
                paths.push_back(dir.file(std::to_string(i) + ".flc"));
                ASSERT_TRUE(WriteFileAtomic(paths.back(), FfmpegCases()[i].file).ok());
            }
            std::string err;
            ASSERT_TRUE(FfmpegRgbFrames(paths, err)) << err;
            EXPECT_EQ(err, "");
            for (std::size_t i = first; i < end; ++i) {
                const std::string rgb = TempDir::read(paths[i - first] + ".rgb");
                const std::string diff = FfmpegDifference(FfmpegCases()[i].file, Bytes(rgb.begin(), rgb.end()));
                EXPECT_EQ(diff, "") << FfmpegCases()[i].what;
                if (!diff.empty() && ++failed == 10) return;
            }
        }
        printf("FFmpeg read %zu of our animations as we do\n", FfmpegCases().size());
    }
};

}  // namespace pw::test
