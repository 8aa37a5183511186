// Any bytes as a user's sound: the decoding glue (libsndfile and libmpg123 on the file layer's
// bytes, our own checks of WAV chunks, Ogg pages and MP3 frames, the sample budget) must refuse or
// decode without reading out of bounds, and whatever decodes must convert into a WAV whose header
// tells its own size.
#include <cstdint>
#include <cstdlib>

#include "sound/sound_convert.h"
#include "sound/sound_kind.h"

namespace {

// Keeps the fuzzer's memory and time small; the real budget is tested by the unit tests.
constexpr std::int64_t kMaxSamples = 1 << 18;

std::uint32_t Le32(const pw::Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The check that decides whether a file is copied over a game sound as it is.
    bool notPcm = false;
    if (pw::CheckPcmWav(data, size, &notPcm).ok() && notPcm) std::abort();
    const pw::DecodeResult probe = pw::ProbeSound(data, size);
    const pw::DecodeResult d = pw::DecodeSound(data, size, kMaxSamples);
    if (!d.ok()) {
        if (d.error().empty() || !d->samples.empty()) std::abort();
        return 0;
    }
    if (!probe.ok() || probe->info.kind != d->info.kind || probe->info.channels != d->info.channels) std::abort();
    if (d->info.frames <= 0 || d->samples.size() != static_cast<std::size_t>(d->info.frames) * d->info.channels) std::abort();
    // A short target keeps the resampler's work small: a tenth of the source's rate at most.
    const int rate = d->info.rate / 10 < 1000 ? 1000 : d->info.rate / 10;
    for (const pw::SoundTarget t : {pw::SoundTarget{rate, 1, 8}, pw::SoundTarget{rate, 2, 16}}) {
        const pw::ConvertResult c = pw::ConvertSound(d, t);
        if (!c.ok()) std::abort();  // a decoded sound always converts
        const std::uint32_t dataBytes = Le32(c->wav, 40);
        if (c->wav.size() != 44 + dataBytes + (dataBytes & 1u)) std::abort();
        if (dataBytes != static_cast<std::uint64_t>(c->frames) * t.channels * (t.bits / 8)) std::abort();
    }
    return 0;
}
