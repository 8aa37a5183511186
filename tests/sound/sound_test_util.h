#pragma once
// Sounds of every kind the conversion reads, made here with libsndfile, and measurements of the
// converted WAVs: what the header says, and a sine's frequency and level as heard.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "support/temp_dir.h"

namespace pw::testsound {

struct Source {
    const char* name;
    int format;  // libsndfile major | sub format
    int rate, channels;
};

// A sine of `freq` Hz at `amplitude` (full scale 1) in every channel, `seconds` long, written by
// libsndfile as `format` (an MP3 at a constant bit rate with `constantBitRate`); empty when
// libsndfile cannot write it.
inline Bytes MakeSine(const TempDir& dir, const Source& s, double freq, double amplitude, double seconds,
                      bool constantBitRate = false) {
    const std::string path = dir.file(std::string("src-") + s.name);
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    if (constantBitRate) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * s.rate));
    std::vector<float> buf(static_cast<std::size_t>(frames) * s.channels);
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < s.channels; ++c)
            buf[static_cast<std::size_t>(i) * s.channels + c] =
                static_cast<float>(amplitude * std::sin(2 * M_PI * freq * static_cast<double>(i) / s.rate));
    sf_writef_float(f, buf.data(), frames);
    sf_close(f);
    const std::string bytes = TempDir::read(path);
    return Bytes(bytes.begin(), bytes.end());
}

// The frame length of the MPEG-1 layer III header at `at` (as our encoder writes them).
inline std::size_t Mp3FrameLength(const Bytes& b, std::size_t at) {
    static const int kKbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates[3] = {44100, 48000, 32000};
    return static_cast<std::size_t>(144 * kKbps[b[at + 2] >> 4] * 1000 / kRates[(b[at + 2] >> 2) & 3] + ((b[at + 2] >> 1) & 1));
}

// An MP3 as many encoders write it at a constant bit rate: without the leading frame that states
// the stream's length ("Xing" or "Info"), so a reader learns the length only from the frames.
inline Bytes WithoutLengthFrame(const Bytes& mp3) {
    const std::size_t first = Mp3FrameLength(mp3, 0);
    return Bytes(mp3.begin() + static_cast<std::ptrdiff_t>(first), mp3.end());
}

// A WAV of 32-bit float samples, as given (interleaved), written here byte by byte so that any
// value, infinite ones too, can be stored.
inline Bytes FloatWav(int rate, int channels, const std::vector<float>& samples) {
    Bytes w;
    auto put = [&w](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 4);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    put(36 + data, 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(3, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * 4), 4);
    put(static_cast<std::uint32_t>(channels * 4), 2);
    put(32, 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    for (float f : samples) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(u, 4);
    }
    return w;
}

inline std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// The plain 44-byte header a converted sound has.
struct WavHeader {
    bool plain = false;  // RIFF/WAVE, a 16-byte fmt chunk, then data up to the end
    int tag = 0, channels = 0, rate = 0, byteRate = 0, align = 0, bits = 0;
    std::uint32_t dataBytes = 0;
};

inline WavHeader ReadHeader(const Bytes& w) {
    WavHeader h;
    if (w.size() < 44) return h;
    h.tag = static_cast<int>(Le(w, 20, 2));
    h.channels = static_cast<int>(Le(w, 22, 2));
    h.rate = static_cast<int>(Le(w, 24, 4));
    h.byteRate = static_cast<int>(Le(w, 28, 4));
    h.align = static_cast<int>(Le(w, 32, 2));
    h.bits = static_cast<int>(Le(w, 34, 2));
    h.dataBytes = Le(w, 40, 4);
    const std::size_t padded = 44 + h.dataBytes + (h.dataBytes & 1u);
    h.plain = std::memcmp(w.data(), "RIFF", 4) == 0 && std::memcmp(w.data() + 8, "WAVEfmt ", 8) == 0 &&
              Le(w, 16, 4) == 16 && std::memcmp(w.data() + 36, "data", 4) == 0 && Le(w, 4, 4) == padded - 8 &&
              w.size() == padded;
    return h;
}

// Channel `ch` of an 8- or 16-bit PCM WAV as values in LSB of its own size (8-bit centred on 0).
inline std::vector<double> Channel(const Bytes& w, int ch) {
    const WavHeader h = ReadHeader(w);
    std::vector<double> out;
    const int bytes = h.bits / 8;
    for (std::size_t at = 44 + static_cast<std::size_t>(ch) * bytes; at + bytes <= 44 + h.dataBytes; at += h.align)
        out.push_back(bytes == 1 ? double(w[at]) - 128 : double(static_cast<std::int16_t>(Le(w, at, 2))));
    return out;
}

// Amplitude of the `freq` Hz component (Goertzel), in the units of `x`.
inline double ToneAmplitude(const std::vector<double>& x, double freq, int rate) {
    const double k = 2 * std::cos(2 * M_PI * freq / rate);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(x.size());
}

// The strongest frequency between lo and hi, in 1 Hz steps.
inline double StrongestFrequency(const std::vector<double>& x, int rate, int lo, int hi) {
    int best = lo;
    double bestAmp = -1;
    for (int f = lo; f <= hi; ++f)
        if (const double a = ToneAmplitude(x, f, rate); a > bestAmp) bestAmp = a, best = f;
    return best;
}

inline double Rms(const std::vector<double>& x) {
    double s = 0;
    for (double v : x) s += v * v;
    return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

}  // namespace pw::testsound
