#include "sound/sound_convert.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/file_io.h"
#include "base/little_endian.h"

namespace pw {
namespace {

// libsndfile reads the bytes the file layer read, never the file itself.
struct MemoryFile {
    const std::uint8_t* data;
    sf_count_t size;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    // Offsets come from the file: keep the sum from overflowing.
    if (offset > 0 ? base > std::numeric_limits<sf_count_t>::max() - offset : base + offset < 0) return -1;
    m->pos = base + offset;
    return m->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    if (count <= 0 || m->pos >= m->size) return 0;
    const sf_count_t n = std::min(count, m->size - m->pos);
    std::memcpy(ptr, m->data + m->pos, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// libsndfile plays a WAV cut short as far as it goes and states the shorter length; a sound to be
// converted must be whole, so the data chunk's own length is checked against the bytes there.
bool WavCutShort(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return true;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t len = getLe32(data + at + 4);
        const std::size_t avail = size - at - 8;
        if (std::memcmp(data + at, "data", 4) == 0) return len != 0xFFFFFFFFu && len > avail;
        if (len > avail) return true;
        at += 8 + static_cast<std::size_t>(len) + (len & 1u);
    }
    return true;
}

// An Ogg stream ends with a page marked last; a file cut at a page boundary is otherwise
// indistinguishable from a shorter sound. Every page must be whole and the last one marked so.
bool OggCutShort(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    bool lastMarked = false;
    while (at < size) {
        if (size - at < 27 || std::memcmp(data + at, "OggS", 4) != 0) return true;
        const std::uint8_t type = data[at + 5];
        const std::size_t segments = data[at + 26];
        if (size - at - 27 < segments) return true;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
        const std::size_t page = 27 + segments + body;
        if (size - at < page) return true;
        lastMarked = (type & 4) != 0;
        at += page;
    }
    return !lastMarked;
}

struct KindOf {
    const char* kind = nullptr;
    int bits = 0;
    bool isFloat = false;
};

KindOf Classify(int format) {
    const int major = format & SF_FORMAT_TYPEMASK, sub = format & SF_FORMAT_SUBMASK;
    KindOf k;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) k.kind = "wav";
    else if (major == SF_FORMAT_FLAC) k.kind = "flac";
    else if (major == SF_FORMAT_OGG) k.kind = sub == SF_FORMAT_OPUS ? "opus" : sub == SF_FORMAT_VORBIS ? "ogg" : nullptr;
    else if (major == SF_FORMAT_MPEG && sub == SF_FORMAT_MPEG_LAYER_III) k.kind = "mp3";
    if (!k.kind || (std::strcmp(k.kind, "wav") != 0 && std::strcmp(k.kind, "flac") != 0)) return k;
    switch (sub) {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: k.bits = 8; break;
        case SF_FORMAT_PCM_16: k.bits = 16; break;
        case SF_FORMAT_PCM_24: k.bits = 24; break;
        case SF_FORMAT_PCM_32: k.bits = 32; break;
        case SF_FORMAT_FLOAT: k.bits = 32; k.isFloat = true; break;
        case SF_FORMAT_DOUBLE: k.bits = 64; k.isFloat = true; break;
        default: break;  // ADPCM, mu-law and the like: no plain sample size
    }
    return k;
}

std::string CutShortMessage() { return "it is damaged or cut short: it ends before its sound does"; }

DecodeResult Fail(std::string why) { return Failure(std::move(why)); }

// Opens the bytes and checks what the header says. On success `*file` is open.
DecodeResult Open(MemoryFile& mem, SF_VIRTUAL_IO& io, SNDFILE** file) {
    *file = nullptr;
    if (mem.size == 0) return Fail("the file is empty");
    // Cut files are told by our own checks before libsndfile sees them: its Ogg reader loses memory
    // on a stream cut short, and a cut WAV would be read as a shorter sound.
    const auto size = static_cast<std::size_t>(mem.size);
    if ((size >= 4 && std::memcmp(mem.data, "OggS", 4) == 0 && OggCutShort(mem.data, size)) ||
        (size >= 12 && std::memcmp(mem.data, "RIFF", 4) == 0 && std::memcmp(mem.data + 8, "WAVE", 4) == 0 &&
         WavCutShort(mem.data, size)))
        return Fail(CutShortMessage());
    SF_INFO sfi{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &sfi, &mem);
    if (!f)
        return Fail(std::string("it is no sound file that can be read, or it is damaged (") + sf_strerror(nullptr) + ")");
    const KindOf k = Classify(sfi.format);
    if (!k.kind) {
        sf_close(f);
        return Fail("it is a kind of sound file that cannot be used here (only WAV, FLAC, Ogg Vorbis, Opus and MP3)");
    }
    if (sfi.channels < 1 || sfi.channels > 8) {
        sf_close(f);
        return Fail("its number of channels (" + std::to_string(sfi.channels) + ") is not one that can be used (1 to 8)");
    }
    if (sfi.samplerate < 1000 || sfi.samplerate > 384000) {
        sf_close(f);
        return Fail("its sample rate (" + std::to_string(sfi.samplerate) + " Hz) is not one that can be used");
    }
    DecodedSound d;
    d.info.kind = k.kind;
    d.info.bits = k.bits;
    d.info.isFloat = k.isFloat;
    d.info.channels = sfi.channels;
    d.info.rate = sfi.samplerate;
    d.info.frames = sfi.frames;
    *file = f;
    return d;
}

}  // namespace

DecodeResult ProbeSound(const std::uint8_t* data, std::size_t size) {
    MemoryFile mem{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SNDFILE* f = nullptr;
    DecodeResult opened = Open(mem, io, &f);
    if (f) sf_close(f);
    if (!opened) return opened;
    DecodedSound& d = opened.value();
    // A stream whose length the file does not state has lost its end.
    if (d.info.frames == SF_COUNT_MAX) d.info.frames = 0;
    d.info.peakDbfs = 0;
    return opened;
}

DecodeResult DecodeSound(const std::uint8_t* data, std::size_t size, std::int64_t maxSamples) {
    MemoryFile mem{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SNDFILE* f = nullptr;
    DecodeResult opened = Open(mem, io, &f);
    if (!opened) return opened;
    DecodedSound& d = opened.value();
    const std::int64_t stated = d.info.frames;
    const int ch = d.info.channels;
    bool cut = false;
    if (d.info.kind == "wav") cut = WavCutShort(data, size);
    else if (d.info.kind == "ogg" || d.info.kind == "opus") cut = OggCutShort(data, size) || stated == SF_COUNT_MAX;
    if (cut) {
        sf_close(f);
        return Fail(CutShortMessage());
    }
    if (stated > 0 && stated != SF_COUNT_MAX && stated > maxSamples / ch) {
        sf_close(f);
        return Fail("it is too long to be a game sound (" + std::to_string(stated) + " frames)");
    }
    // The stated length only guides the first allocation; what is decoded decides, in steps, each
    // checked against the budget before the memory is taken.
    if (stated > 0 && stated != SF_COUNT_MAX) d.samples.reserve(static_cast<std::size_t>(stated) * ch);
    constexpr sf_count_t kStep = 4096;
    std::vector<float> block(static_cast<std::size_t>(kStep) * ch);
    std::int64_t frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(f, block.data(), kStep);
        if (got <= 0) break;
        if (frames + got > maxSamples / ch) {
            sf_close(f);
            return Fail("it is too long to be a game sound (more than " + std::to_string(maxSamples / ch) + " frames)");
        }
        d.samples.insert(d.samples.end(), block.begin(), block.begin() + got * ch);
        frames += got;
    }
    const int err = sf_error(f);
    const std::string errText = err ? sf_strerror(f) : "";
    sf_close(f);
    if (err) return Fail("its sound data is damaged (" + errText + ")");
    if (frames == 0) return Fail("it holds no sound");
    if (stated != SF_COUNT_MAX && frames != stated) return Fail(CutShortMessage());
    float peak = 0;
    for (float s : d.samples) {
        if (!std::isfinite(s)) return Fail("it holds samples that are not numbers");
        peak = std::max(peak, std::fabs(s));
    }
    d.info.frames = frames;
    d.info.peakDbfs = peak > 0 ? 20.0 * std::log10(static_cast<double>(peak)) : -std::numeric_limits<double>::infinity();
    return opened;
}

DecodeResult ProbeSoundFile(const std::string& path) {
    const ReadResult r = ReadWholeFile(path, kMaxSoundFileBytes);
    if (!r.ok()) return Fail(r.error());
    return ProbeSound(r.value().data(), r.value().size());
}

DecodeResult DecodeSoundFile(const std::string& path) {
    const ReadResult r = ReadWholeFile(path, kMaxSoundFileBytes);
    if (!r.ok()) return Fail(r.error());
    return DecodeSound(r.value().data(), r.value().size());
}

Result<SoundTarget> TargetOf(const SoundInfo& game) {
    const SoundTarget t{game.rate, game.channels, game.bits, game.isFloat};
    if (game.kind != "wav") return Failure("the game sound is no WAV file");
    if (game.bits == 0) return Failure("the game sound is no PCM sound (compressed WAV)");
    if (const auto fits = CheckTarget(t); !fits) return Failure(fits.error());
    return t;
}

Result<SoundTarget> TargetOfFile(const std::string& path) {
    const DecodeResult game = ProbeSoundFile(path);
    if (!game.ok()) return Failure(game.error());
    return TargetOf(game->info);
}

Result<void> CheckTarget(const SoundTarget& t) {
    if (t.rate < 1000 || t.rate > 384000) return Failure("the sample rate must be 1000 to 384000 Hz");
    if (t.channels < 1 || t.channels > 8) return Failure("the number of channels must be 1 to 8");
    if (t.isFloat ? t.bits != 32 : t.bits != 8 && t.bits != 16 && t.bits != 24 && t.bits != 32)
        return Failure("the sample size must be 8, 16, 24 or 32 bits");
    return {};
}

std::string KindName(const std::string& kind) {
    if (kind == "wav") return "WAV";
    if (kind == "flac") return "FLAC";
    if (kind == "ogg") return "Ogg Vorbis";
    if (kind == "opus") return "Opus";
    if (kind == "mp3") return "MP3";
    return kind;
}

std::string OtherSoundKind(const std::string& path) {
    const DecodeResult d = ProbeSoundFile(path);
    if (d.ok()) return d->info.kind == "wav" ? std::string() : KindName(d->info.kind);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "flac") return "FLAC";
    if (ext == "ogg" || ext == "oga") return "Ogg";
    if (ext == "opus") return "Opus";
    if (ext == "mp3") return "MP3";
    return {};
}

bool SameShape(const SoundInfo& info, const SoundTarget& t) {
    return info.kind == "wav" && info.rate == t.rate && info.channels == t.channels && info.bits == t.bits &&
           info.isFloat == t.isFloat;
}

namespace {

// Equal-power gains from `in` channels to `out`: each source channel's gains over the outputs have
// unit power, and a mix down is scaled by sqrt(out/in) so that a channel of uncorrelated sound
// keeps its power. Mono goes to every output alike; more than two channels go to stereo by the
// WAV order (left side, right side, centre and LFE to both).
std::vector<float> MixGains(int in, int out) {
    std::vector<float> g(static_cast<std::size_t>(in) * out, 0.0f);
    auto at = [&](int i, int o) -> float& { return g[static_cast<std::size_t>(i) * out + o]; };
    const float half = static_cast<float>(1 / std::sqrt(2.0));
    for (int i = 0; i < in; ++i) {
        if (out == 1) at(i, 0) = 1;
        else if (in == 1) for (int o = 0; o < out; ++o) at(i, o) = static_cast<float>(1 / std::sqrt(double(out)));
        else if (out == 2 && in > 2) {
            // L R C LFE BL BR SL SR
            if (i == 2 || i == 3) at(i, 0) = at(i, 1) = half;
            else at(i, (i == 0 || i == 4 || i == 6) ? 0 : 1) = 1;
        } else if (i < out) at(i, i) = 1;
        else at(i, i % out) = 1;
    }
    const double scale = in == 1 ? std::sqrt(double(out)) : in > out ? std::sqrt(double(out) / in) : 1.0;
    for (float& v : g) v = static_cast<float>(v * scale);
    return g;
}

std::vector<float> Mix(const std::vector<float>& src, std::int64_t frames, int in, int out) {
    if (in == out) return src;
    const std::vector<float> g = MixGains(in, out);
    std::vector<float> dst(static_cast<std::size_t>(frames) * out, 0.0f);
    for (std::int64_t f = 0; f < frames; ++f) {
        const float* s = src.data() + f * in;
        float* d = dst.data() + f * out;
        for (int i = 0; i < in; ++i)
            for (int o = 0; o < out; ++o) d[o] += s[i] * g[static_cast<std::size_t>(i) * out + o];
    }
    return dst;
}

// The same noise on every run, so a conversion can be repeated byte for byte.
struct DitherNoise {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    double uniform() {  // [0, 1)
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    double tpdf() { return uniform() - uniform(); }  // triangular, -1 to 1 LSB
};

void PutLe(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

ConvertResult ConvertSound(const DecodeResult& decoded, const SoundTarget& target) {
    if (!decoded) return Failure(decoded.error());
    if (const auto fits = CheckTarget(target); !fits) return Failure(fits.error());
    const DecodedSound& sound = decoded.value();
    ConvertedSound out;
    const SoundInfo& src = sound.info;
    if (src.channels < 1 || src.rate <= 0 || src.frames <= 0 ||
        sound.samples.size() != static_cast<std::size_t>(src.frames) * src.channels) {
        return Failure("the sound holds no samples");
    }
    const std::int64_t want = std::llround(static_cast<double>(src.frames) * target.rate / src.rate);
    const int bytesPer = target.bits / 8;
    const double dataBytes = static_cast<double>(std::max<std::int64_t>(want, 1)) * target.channels * bytesPer;
    if (want > kMaxSoundSamples / target.channels || dataBytes > 0xFFFFFFF0u - 64) {
        return Failure("the converted sound would be too long for a WAV file");
    }
    const std::int64_t frames = std::max<std::int64_t>(want, 1);

    // Fewer channels are resampled: mix down first, mix up last.
    const int midCh = std::min(src.channels, target.channels);
    std::vector<float> mid = target.channels < src.channels ? Mix(sound.samples, src.frames, src.channels, midCh)
                                                            : sound.samples;
    std::vector<float> res;
    if (target.rate == src.rate) {
        res = std::move(mid);
    } else {
        res.assign(static_cast<std::size_t>(frames) * midCh, 0.0f);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        std::size_t done = 0;
        const soxr_error_t err = soxr_oneshot(src.rate, target.rate, static_cast<unsigned>(midCh), mid.data(),
                                              static_cast<std::size_t>(src.frames), nullptr, res.data(),
                                              static_cast<std::size_t>(frames), &done, &io, &q, nullptr);
        if (err) {
            return Failure(std::string("the sound could not be resampled (") + err + ")");
        }
        // The resampler's flush gives the whole length; any frame it did not give is silence.
    }
    std::vector<float> mixed = target.channels > midCh ? Mix(res, frames, midCh, target.channels) : std::move(res);

    // No clipping: a sound whose peak (resampling and mixing can raise it) goes beyond the
    // largest sample of the target is scaled down just enough.
    float peak = 0;
    for (float s : mixed) peak = std::max(peak, std::fabs(s));
    const double top = target.isFloat ? 1.0 : 1.0 - std::ldexp(1.0, 1 - target.bits);
    double gain = 1.0;
    if (peak > top) {
        gain = top / peak;
        out.gainDb = 20 * std::log10(gain);
    }

    Bytes& w = out.wav;
    const std::uint32_t data = static_cast<std::uint32_t>(frames * target.channels * bytesPer);
    w.reserve(44 + data + 1);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    PutLe(w, 36 + data + (data & 1u), 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(w, 16, 4);
    PutLe(w, target.isFloat ? 3 : 1, 2);
    PutLe(w, static_cast<std::uint32_t>(target.channels), 2);
    PutLe(w, static_cast<std::uint32_t>(target.rate), 4);
    PutLe(w, static_cast<std::uint32_t>(target.rate * target.channels * bytesPer), 4);
    PutLe(w, static_cast<std::uint32_t>(target.channels * bytesPer), 2);
    PutLe(w, static_cast<std::uint32_t>(target.bits), 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    PutLe(w, data, 4);

    DitherNoise noise;
    const bool dither = !target.isFloat && target.bits <= 16;
    const double full = std::ldexp(1.0, target.bits - 1);
    const double lo = -full, hi = full - 1;
    for (float s : mixed) {
        const double v = s * gain;
        if (target.isFloat) {
            float f = static_cast<float>(v);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            PutLe(w, u, 4);
            continue;
        }
        // The dither may reach a step beyond the top; that step is noise, not the sound, and is held.
        const double q = std::clamp(std::floor(v * full + (dither ? noise.tpdf() : 0.0) + 0.5), lo, hi);
        const auto i = static_cast<std::int64_t>(q);
        if (target.bits == 8) w.push_back(static_cast<std::uint8_t>(i + 128));  // 8-bit WAV is unsigned
        else PutLe(w, static_cast<std::uint32_t>(i), bytesPer);
    }
    if (data & 1u) w.push_back(0);
    out.frames = frames;
    return out;
}

}  // namespace pw
