// Writes the seed corpus of fuzz_sound_decode into the directory given: short sounds of every kind
// the conversion reads, made here with libsndfile into memory, whole and cut short.
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/file_io.h"

namespace {

// libsndfile writes into memory; the file layer writes the seeds.
struct Memory {
    // Grows only through Write; pos may be past the end of bytes after a seek, and then Read
    // returns nothing.
    pw::Bytes bytes;
    sf_count_t pos = 0;
};
sf_count_t Length(void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes.size()); }
// The new position is measured from 0, from pos or from the current length, as whence asks; a
// result below zero is refused with -1 and pos stays put. On 44 bytes, SEEK_END with -4 gives 40.
sf_count_t Seek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : Length(u);
    if (base + off < 0) return -1;
    return m->pos = base + off;
}
// Copies at most the bytes between pos and the end, so a request running over the end gets a short
// count, and one at or past the end gets 0.
sf_count_t Read(void* p, sf_count_t n, void* u) {
    auto* m = static_cast<Memory*>(u);
    const sf_count_t avail = Length(u) - m->pos;
    if (avail <= 0 || n <= 0) return 0;
    if (n > avail) n = avail;
    std::memcpy(p, m->bytes.data() + m->pos, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}
// A write past the end resizes the vector first; resize fills any gap left by a seek beyond the
// end with zeros, and libsndfile can seek back to rewrite what it wrote earlier.
sf_count_t Write(const void* p, sf_count_t n, void* u) {
    auto* m = static_cast<Memory*>(u);
    if (m->pos + n > Length(u)) m->bytes.resize(static_cast<std::size_t>(m->pos + n));
    std::memcpy(m->bytes.data() + m->pos, p, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t Tell(void* u) { return static_cast<Memory*>(u)->pos; }

// Gives an empty result when libsndfile refuses the format, which main reports as a failure. The
// samples are a sine of amplitude 0.5 over interleaved sample indices, so neighbouring channels
// get neighbouring phases. sf_close must run before m.bytes is returned, since libsndfile may
// still write to the file while closing it.
pw::Bytes Encode(int format, int rate, int channels, int frames) {
    Memory m;
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    if (!f) return {};
    std::vector<float> buf(static_cast<std::size_t>(frames) * channels);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<float>(0.5 * std::sin(0.07 * double(i)));
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
    return m.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sound_fuzz_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    struct Kind {
        const char* name;
        int format, rate, channels, frames;
    };
    const Kind kinds[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 200},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 300},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 11025, 1, 100},
        {"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 11025, 2, 100},
        {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1, 1000},
        {"s24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 16000, 2, 500},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 800},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 8000, 1, 800},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 8000, 1, 1152},
    };
    for (const Kind& k : kinds) {
        const pw::Bytes whole = Encode(k.format, k.rate, k.channels, k.frames);
        if (whole.empty()) {
            std::cerr << "libsndfile cannot write " << k.name << "\n";
            return 1;
        }
        // Keeps the first two thirds of the bytes, rounded down: 1000 bytes give 666.
        const pw::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
        // Each kind gives two seeds: the whole file under its own name, and the cut one under the
        // same name with "cut-" in front.
        for (const auto& [name, bytes] : {std::pair{std::string(k.name), whole}, std::pair{"cut-" + std::string(k.name), cut}}) {
            if (const auto written = pw::WriteFileAtomic(dir + "/" + name, bytes); !written) {
                std::cerr << written.error() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
