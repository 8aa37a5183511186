#include "sound/sound_convert.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/file_io.h"
#include "sound/mp3_decode.h"
#include "sound/sound_kind.h"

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

DecodeResult Fail(std::string why) { return Failure(std::move(why)); }

// The kind of the bytes as their content tells it, once our own checks found the file whole: a
// cut or damaged file is told in our words before a decoder sees it (libsndfile's Ogg reader loses
// memory on a damaged stream, a cut WAV would be read as a shorter sound), and a file of another
// kind is named for what it is.
Result<std::string> WholeKind(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return Failure("the file is empty");
    const SniffedKind k = SniffKind(data, size);
    if (k.kind.empty()) {
        if (k.what.empty()) return Failure("it is no sound file that can be read (its kind is not known)");
        return Failure("it is " + k.what + ", which cannot be used here (only WAV, FLAC, Ogg Vorbis, Opus and MP3 sounds)");
    }
    if ((k.kind == "wav" || k.kind == "rifx") && WavCutShort(data, size)) return Failure(CutShortReason());
    if (k.kind == "ogg" || k.kind == "opus") {
        if (std::string why = OggDamage(data, size); !why.empty()) return Failure(why);
    }
    if (k.kind == "mp3" && Mp3CutShort(data, size)) return Failure(CutShortReason());
    return k.kind;
}

Result<void> CheckShape(int channels, int rate) {
    if (channels < 1 || channels > 8)
        return Failure("its number of channels (" + std::to_string(channels) + ") is not one that can be used (1 to 8)");
    if (rate < 1000 || rate > 384000)
        return Failure("its sample rate (" + std::to_string(rate) + " Hz) is not one that can be used");
    return {};
}

// Opens the bytes of a sound of `kind` (not MP3) with libsndfile and checks what the header says.
// On success `*file` is open.
DecodeResult Open(MemoryFile& mem, SF_VIRTUAL_IO& io, const std::string& kind, SNDFILE** file) {
    *file = nullptr;
    SF_INFO sfi{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &sfi, &mem);
    if (!f)
        return Fail(std::string("it is no sound file that can be read, or it is damaged (") + sf_strerror(nullptr) + ")");
    const KindOf k = Classify(sfi.format);
    // MP3s never come here: they are sniffed first and go to our own decoder.
    if (!k.kind || std::strcmp(k.kind, "mp3") == 0) {
        sf_close(f);
        return Fail("it is a kind of sound file that cannot be used here (only WAV, FLAC, Ogg Vorbis, Opus and MP3)");
    }
    if (const auto shape = CheckShape(sfi.channels, sfi.samplerate); !shape) {
        sf_close(f);
        return Fail(shape.error());
    }
    DecodedSound d;
    d.info.kind = kind == "rifx" && std::strcmp(k.kind, "wav") == 0 ? "rifx" : k.kind;
    d.info.bits = k.bits;
    d.info.isFloat = k.isFloat;
    d.info.channels = sfi.channels;
    d.info.rate = sfi.samplerate;
    d.info.frames = sfi.frames;
    *file = f;
    return d;
}

// Every sample libsndfile decodes from the open file. Samples are read as doubles, so that a
// float file's values are checked as they are stored.
Result<void> ReadAll(SNDFILE* f, DecodedSound& d, std::int64_t maxSamples) {
    const std::int64_t stated = d.info.frames;
    const int ch = d.info.channels;
    if (stated > 0 && stated != SF_COUNT_MAX && stated > maxSamples / ch)
        return Failure("it is too long to be a game sound (" + std::to_string(stated) + " frames)");
    // The stated length only guides the first allocation; what is decoded decides, in steps, each
    // checked against the budget before the memory is taken.
    if (stated > 0 && stated != SF_COUNT_MAX) d.samples.reserve(static_cast<std::size_t>(stated) * ch);
    constexpr sf_count_t kStep = 4096;
    std::vector<double> block(static_cast<std::size_t>(kStep) * ch);
    std::int64_t frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_double(f, block.data(), kStep);
        if (got <= 0) break;
        if (frames + got > maxSamples / ch)
            return Failure("it is too long to be a game sound (more than " + std::to_string(maxSamples / ch) + " frames)");
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * ch; ++i) {
            const double v = block[i];
            if (!std::isfinite(v)) return Failure("it holds samples that are not numbers (infinite or undefined)");
            if (std::fabs(v) > std::numeric_limits<float>::max())
                return Failure("it holds samples too large to be converted (beyond the range of 32-bit float)");
            d.samples.push_back(static_cast<float>(v));
        }
        frames += got;
    }
    if (sf_error(f)) return Failure(std::string("its sound data is damaged (") + sf_strerror(f) + ")");
    if (frames > 0 && stated != SF_COUNT_MAX && frames != stated) return Failure(CutShortReason());
    d.info.frames = frames;
    return {};
}

}  // namespace

DecodeResult ProbeSound(const std::uint8_t* data, std::size_t size) {
    const Result<std::string> kind = WholeKind(data, size);
    if (!kind) return Fail(kind.error());
    if (kind.value() == "mp3") {
        DecodeResult d = ProbeMp3(data, size);
        if (d) {
            if (const auto shape = CheckShape(d->info.channels, d->info.rate); !shape) return Fail(shape.error());
        }
        return d;
    }
    MemoryFile mem{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SNDFILE* f = nullptr;
    DecodeResult opened = Open(mem, io, kind.value(), &f);
    if (f) sf_close(f);
    if (!opened) return opened;
    DecodedSound& d = opened.value();
    // A stream whose length the file does not state has lost its end.
    if (d.info.frames == SF_COUNT_MAX) d.info.frames = 0;
    d.info.peakDbfs = 0;
    return opened;
}

DecodeResult DecodeSound(const std::uint8_t* data, std::size_t size, std::int64_t maxSamples) {
    const Result<std::string> kind = WholeKind(data, size);
    if (!kind) return Fail(kind.error());
    DecodeResult decoded;
    if (kind.value() == "mp3") {
        decoded = DecodeMp3(data, size, maxSamples);
        if (!decoded) return decoded;
        if (const auto shape = CheckShape(decoded->info.channels, decoded->info.rate); !shape) return Fail(shape.error());
    } else {
        MemoryFile mem{data, static_cast<sf_count_t>(size)};
        SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
        SNDFILE* f = nullptr;
        decoded = Open(mem, io, kind.value(), &f);
        if (!decoded) return decoded;
        // An Ogg stream whose length libsndfile cannot find has lost its end.
        const bool lengthless = decoded->info.frames == SF_COUNT_MAX && (kind.value() == "ogg" || kind.value() == "opus");
        const Result<void> read = lengthless ? Result<void>(Failure(CutShortReason())) : ReadAll(f, decoded.value(), maxSamples);
        sf_close(f);
        if (!read) return Fail(read.error());
    }
    DecodedSound& d = decoded.value();
    if (d.info.frames == 0) return Fail("it holds no sound");
    float peak = 0;
    for (float s : d.samples) {
        if (!std::isfinite(s)) return Fail("it holds samples that are not numbers (infinite or undefined)");
        peak = std::max(peak, std::fabs(s));
    }
    d.info.peakDbfs = peak > 0 ? 20.0 * std::log10(static_cast<double>(peak)) : -std::numeric_limits<double>::infinity();
    return decoded;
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
    // A big-endian WAV has a shape like any other; what is written is always a plain RIFF WAV.
    if (game.kind != "wav" && game.kind != "rifx") return Failure("the game sound is no WAV file");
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
    if (kind == "rifx") return "big-endian WAV";
    if (kind == "flac") return "FLAC";
    if (kind == "ogg") return "Ogg Vorbis";
    if (kind == "opus") return "Opus";
    if (kind == "mp3") return "MP3";
    return kind;
}

std::string ScaledDownBy(double gainDb, const std::string& point) {
    // Rounded to tenths, a step below 0.05 dB would read "0.0 dB", as if nothing had been done.
    if (-gainDb < 0.05) return "less than 0" + point + "1 dB";
    // In tenths counted as a whole number: the C library's decimal point follows the locale.
    const long long tenths = std::llround(-gainDb * 10);
    return std::to_string(tenths / 10) + point + std::to_string(tenths % 10) + " dB";
}

bool SameShape(const SoundInfo& info, const SoundTarget& t) {
    return info.kind == "wav" && info.rate == t.rate && info.channels == t.channels && info.bits == t.bits &&
           info.isFloat == t.isFloat;
}

namespace {

// How much of each source channel goes into each output channel: every output is the weighted mean
// of the channels it takes, so a sound alike in every channel keeps its level, as sox and FFmpeg
// mix down. Mono goes to every output as it is; more than two channels go to stereo by the WAV
// order (left side, right side; centre and LFE to both at half weight); otherwise channel i goes to
// output i, or folds onto output i % out. An output no channel goes to is silent.
std::vector<double> MixWeights(int in, int out) {
    std::vector<double> w(static_cast<std::size_t>(in) * out, 0.0);
    auto at = [&](int i, int o) -> double& { return w[static_cast<std::size_t>(i) * out + o]; };
    for (int i = 0; i < in; ++i) {
        if (out == 1) at(i, 0) = 1;
        else if (in == 1) for (int o = 0; o < out; ++o) at(i, o) = 1;
        else if (out == 2 && in > 2) {
            // L R C LFE BL BR SL SR
            if (i == 2 || i == 3) at(i, 0) = at(i, 1) = 0.5;
            else at(i, (i == 0 || i == 4 || i == 6) ? 0 : 1) = 1;
        } else {
            at(i, i % out) = 1;
        }
    }
    for (int o = 0; o < out; ++o) {
        double sum = 0;
        for (int i = 0; i < in; ++i) sum += at(i, o);
        if (sum > 0)
            for (int i = 0; i < in; ++i) at(i, o) /= sum;
    }
    return w;
}

// The mix in double precision, each sample times `scale` as it goes.
std::vector<float> Mix(const std::vector<float>& src, std::int64_t frames, int in, int out, double scale) {
    const std::vector<double> w = MixWeights(in, out);
    std::vector<float> dst(static_cast<std::size_t>(frames) * out, 0.0f);
    for (std::int64_t f = 0; f < frames; ++f) {
        const float* s = src.data() + f * in;
        float* d = dst.data() + f * out;
        for (int o = 0; o < out; ++o) {
            double v = 0;
            for (int i = 0; i < in; ++i) v += s[i] * w[static_cast<std::size_t>(i) * out + o];
            d[o] = static_cast<float>(v * scale);
        }
    }
    return dst;
}

double Peak(const std::vector<float>& samples) {
    double peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(static_cast<double>(s)));
    return peak;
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

    // A float sound may hold samples far beyond full scale, and the resampler works in float: such a
    // sound is brought to full scale before anything else, and that gain is counted in below.
    const double sourcePeak = Peak(sound.samples);
    const double pre = sourcePeak > 1 ? 1 / sourcePeak : 1.0;
    // Fewer channels are resampled: mix down first, mix up last.
    const int midCh = std::min(src.channels, target.channels);
    std::vector<float> mid = midCh < src.channels || pre != 1.0 ? Mix(sound.samples, src.frames, src.channels, midCh, pre)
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
    std::vector<float> mixed = target.channels > midCh ? Mix(res, frames, midCh, target.channels, 1.0) : std::move(res);

    // No clipping: a sound whose crests (resampling can raise them) would be written beyond the
    // target's range is scaled down just enough. Integer samples reach one step further down than
    // up (-32768 to 32767), and a crest that rounds into the range does not clip.
    const double full = target.isFloat ? 1.0 : std::ldexp(1.0, target.bits - 1);
    double high = 0, low = 0;  // at the sound's own level
    for (float s : mixed) {
        high = std::max(high, s / pre);
        low = std::min(low, s / pre);
    }
    double gain = 1.0;
    if (target.isFloat) {
        if (const double peak = std::max(high, -low); peak > 1.0) gain = 1.0 / peak;
    } else {
        if (std::floor(high * full + 0.5) > full - 1) gain = (full - 1) / full / high;
        if (std::floor(low * full + 0.5) < -full) gain = std::min(gain, -1.0 / low);
    }
    if (gain < 1.0) out.gainDb = 20 * std::log10(gain);
    const double scale = gain / pre;  // from the mixed samples to the written ones

    // Dither is noise added where samples are requantised: a sound whose every sample already lies
    // on the target's steps (the same shape, a widening, a copy into more channels) is written as it is.
    bool requantise = false;
    if (!target.isFloat && target.bits <= 16)
        for (float s : mixed) {
            const double q = s * scale * full;
            if (q != std::floor(q)) {
                requantise = true;
                break;
            }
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
    const double lo = -full, hi = full - 1;
    for (float s : mixed) {
        const double v = s * scale;
        if (target.isFloat) {
            float f = static_cast<float>(v);
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            PutLe(w, u, 4);
            continue;
        }
        // The dither may reach a step beyond the top; that step is noise, not the sound, and is held.
        const double q = std::clamp(std::floor(v * full + (requantise ? noise.tpdf() : 0.0) + 0.5), lo, hi);
        const auto i = static_cast<std::int64_t>(q);
        if (target.bits == 8) w.push_back(static_cast<std::uint8_t>(i + 128));  // 8-bit WAV is unsigned
        else PutLe(w, static_cast<std::uint32_t>(i), bytesPer);
    }
    if (data & 1u) w.push_back(0);
    out.frames = frames;
    return out;
}

}  // namespace pw
