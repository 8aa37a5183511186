// Writes the seed corpus of fuzz_wav_probe into the directory given: PCM sounds of our own making
// in the shapes the game uses, one with a chunk before its data, and cut short.
#include <iostream>
#include <string>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "shell/demo_sound.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wav_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const int tones[] = {440, 660};
    const pw::Bytes mono8 = pw::MakeToneWav(11025, 8, 1, tones, 2, 5);
    const pw::Bytes stereo16 = pw::MakeToneWav(22050, 16, 2, tones, 1, 5);
    // A LIST chunk of odd length (so a pad byte follows) between the format and the data.
    pw::Bytes listed(stereo16.begin(), stereo16.begin() + 36);
    const pw::Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listed.insert(listed.end(), list.begin(), list.end());
    listed.insert(listed.end(), stereo16.begin() + 36, stereo16.end());
    pw::putLe32(listed.data() + 4, static_cast<std::uint32_t>(listed.size() - 8));
    struct Seed {
        const char* name;
        pw::Bytes bytes;
    };
    const Seed seeds[] = {
        {"mono8.wav", mono8},
        {"stereo16.wav", stereo16},
        {"listed.wav", listed},
        {"cut.wav", pw::Bytes(stereo16.begin(), stereo16.begin() + 50)},
        {"header-only.wav", pw::Bytes(mono8.begin(), mono8.begin() + 44)},
    };
    for (const Seed& s : seeds) {
        if (const auto written = pw::WriteFileAtomic(dir + "/" + s.name, s.bytes); !written) {
            std::cerr << written.error() << "\n";
            return 1;
        }
    }
    return 0;
}
