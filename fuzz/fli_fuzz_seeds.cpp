// Writes the seed corpus of fuzz_fli_decode into the directory given: small animations of our own
// encoders (byte runs, word deltas, empty frames, odd widths), the one-frame layout, and cuts.
#include <iostream>
#include <string>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fli_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    pw::Palette256 palette{};
    // Each index i gets (i, 255 - i, i / 2), so the palette entries differ from one another.
    for (int i = 0; i < 256; ++i) palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    pw::Bytes frames;
    constexpr int w = 9, h = 6, n = 5;
    // Five 9 x 6 frames, row by row: frame k = 3 is all 7; the others put 200 in column k and i %
    // 4 elsewhere (k = 0, i = 5 gives 1).
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < w * h; ++i) frames.push_back(std::uint8_t(k == 3 ? 7 : (i % w == k ? 200 : i % 4)));
    const pw::Bytes anim = pw::EncodeFliAnimation(frames.data(), w, h, n, palette);
    // Passes no loaded file, so the one-frame file is built from these pixels alone.
    const pw::Bytes one = pw::BuildFliFrameFile({}, frames.data(), w, h, palette);
    pw::Bytes wide(300, 1);
    // One 150 x 2 frame: every third byte holds its index, wrapping past 255 (i = 258 stores 2),
    // the rest stay 1.
    for (int i = 0; i < 300; i += 3) wide[i] = std::uint8_t(i);
    const pw::Bytes wideFile = pw::EncodeFliAnimation(wide.data(), 150, 2, 1, palette);
    struct Seed {
        const char* name;
        pw::Bytes bytes;
    };
    const Seed seeds[] = {
        {"anim.flc", anim},
        {"anim-cut.flc", pw::Bytes(anim.begin(), anim.end() - 30)},
        {"one-frame.fli", one},
        {"wide.flc", wideFile},
        {"header-only.fli", pw::Bytes(anim.begin(), anim.begin() + 128)},
    };
    for (const Seed& s : seeds) {
        // On the first failure it stops with 1; seeds already written stay in the directory.
        if (const auto written = pw::WriteFileAtomic(dir + "/" + s.name, s.bytes); !written) {
            std::cerr << written.error() << "\n";
            return 1;
        }
    }
    return 0;
}
