// Any bytes as an FLI file: the decoder must stay inside its buffers, keep its report consistent,
// the frame-at-a-time stream must show the same frames and stop at the same damage, and whatever it
// decoded must survive our encoders: the animation writer and the one-frame save
// (with the fuzzed file as the "loaded" one) both decode back to the same pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_stream.h"

namespace {

// Keeps the fuzzer's memory small; the decoder's own budget is tested by the unit tests.
constexpr std::uint64_t kMaxDecoded = std::uint64_t{2} << 20;
constexpr std::uint64_t kMaxReencoded = std::uint64_t{1} << 20;

bool Decode(const pw::Bytes& file, pw::FliDocument& doc, pw::FliDecodeReport& report) {
    doc.FliBytes = file;
    doc.FliFileLength = static_cast<std::int32_t>(file.size());
    if (!pw::ReadFliHeader(doc).ok()) return false;
    report = pw::DecodeFliFrames(doc);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 128) {
        // Frames the file is too short to hold share one black frame and take no memory.
        const std::uint64_t frames = data[6] | (data[7] << 8), w = data[8] | (data[9] << 8), h = data[10] | (data[11] << 8);
        const std::uint64_t held = std::min<std::uint64_t>(frames, (size - 128) / 16);
        if ((held + 1) * w * h > kMaxDecoded) return 0;
    }
    pw::FliDocument doc;
    pw::FliDecodeReport report;
    if (!Decode(pw::Bytes(data, data + size), doc, report)) return 0;

    const int n = doc.FliFrameCount;
    const std::size_t fb = doc.frameBytes();
    const int held = doc.FliFramesInFile;
    if (held != static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), (size - 128) / 16))) std::abort();
    if (doc.FliPixels.size() != fb * static_cast<std::size_t>(held + (held < n ? 1 : 0))) std::abort();
    if (held < n && (!report.damaged || report.damagedFrame > held + 1 || doc.frame(n) != doc.frame(held + 1)))
        std::abort();
    if (doc.FliDamage.damaged != report.damaged || doc.FliDamage.framesDecoded != report.framesDecoded ||
        doc.FliDamage.problem != report.problem)
        std::abort();
    if (report.framesDecoded < 0 || report.framesDecoded > n) std::abort();
    if (report.damaged != !report.problem.empty()) std::abort();
    if (report.damaged && report.damagedFrame != report.framesDecoded + 1) std::abort();
    if (!report.damaged && report.framesDecoded != n) std::abort();
    for (const pw::FliPalette& p : doc.FliPalettes)
        if (p.frame < 1 || p.frame > report.framesDecoded + 1) std::abort();
    // Frames the decoder did not reach stay black.
    if (report.damaged && report.damagedFrame < n)
        for (std::size_t i = fb * static_cast<std::size_t>(report.damagedFrame); i < doc.FliPixels.size(); ++i)
            if (doc.FliPixels[i] != 0) std::abort();

    pw::Result<pw::FliFrameStream> stream = pw::FliFrameStream::Open(data, size);
    if (!stream) std::abort();
    for (int k = 1; k <= std::min(n, report.framesDecoded + 1); ++k) {
        const bool decoded = stream.value().next().ok();
        if (decoded != (k <= report.framesDecoded)) std::abort();
        if (decoded && std::memcmp(stream.value().pixels(), doc.frame(k), fb) != 0) std::abort();
    }

    if (report.framesDecoded < 1) return 0;
    // Written whole (as a save told to go ahead with damage writes it), every frame comes back as
    // it was held, the unread ones black.
    if (n >= 2 && fb * static_cast<std::size_t>(n) <= kMaxReencoded) {
        pw::FliDocument whole = doc;
        if (!pw::EncodeFliDocument(whole).ok()) std::abort();
        pw::FliDocument back;
        pw::FliDecodeReport backReport;
        if (!Decode(whole.FliBytes, back, backReport) || !backReport.clean() || back.FliFrameCount != n) std::abort();
        for (int k = 1; k <= n; ++k)
            if (std::memcmp(back.frame(k), doc.frame(k), fb) != 0) std::abort();
    }
    if (fb * static_cast<std::size_t>(report.framesDecoded) > kMaxReencoded) return 0;
    const pw::Palette256 palette = doc.FliPalettes.empty() ? pw::Palette256{} : doc.FliPalettes.front().colours;

    const pw::Bytes anim =
        pw::EncodeFliAnimation(doc.FliPixels.data(), doc.FliWidth, doc.FliHeight, report.framesDecoded, palette);
    pw::FliDocument again;
    pw::FliDecodeReport againReport;
    if (!Decode(anim, again, againReport) || !againReport.clean()) std::abort();
    if (std::memcmp(again.FliPixels.data(), doc.FliPixels.data(), again.FliPixels.size()) != 0) std::abort();

    const pw::Bytes one = pw::BuildFliFrameFile(doc.FliBytes, doc.FliPixels.data(), doc.FliWidth, doc.FliHeight, palette);
    pw::FliDocument saved;
    pw::FliDecodeReport savedReport;
    if (!Decode(one, saved, savedReport) || saved.FliFrameCount < 1 || savedReport.framesDecoded < 1) std::abort();
    if (std::memcmp(saved.FliPixels.data(), doc.FliPixels.data(), fb) != 0) std::abort();
    return 0;
}
