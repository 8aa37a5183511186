// Writes the seed corpus of fuzz_pix_scan into the directory given: small PIX files of our own
// layout, whole and cut short at a few telling places.
#include <iostream>
#include <string>

#include "pix/pix_compose.h"
#include "base/file_io.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pix_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const pw::Bytes three = pw::ComposePixFile({{"SUN", 4, 3, pw::Bytes(12, 3)},
                                                {"CAR", 3, 2, {1, 46, 3, 1, 46, 3}},
                                                {"DOT", 1, 1, {255}}});
    const pw::Bytes wide = pw::ComposePixFile({{"WIDE", 261, 1, pw::Bytes(261, 7)}});
    struct Seed {
        const char* name;
        pw::Bytes bytes;
    };
    const Seed seeds[] = {
        {"three.pix", three},
        {"three-cut-in-pixels.pix", pw::Bytes(three.begin(), three.end() - 9)},
        {"three-cut-in-name.pix", pw::Bytes(three.begin(), three.begin() + 35)},
        {"wide.pix", wide},
        {"marker-only.pix", {0, 3}},
    };
    for (const Seed& s : seeds) {
        if (const auto written = pw::WriteFileAtomic(dir + "/" + s.name, s.bytes); !written) {
            std::cerr << written.error() << "\n";
            return 1;
        }
    }
    return 0;
}
