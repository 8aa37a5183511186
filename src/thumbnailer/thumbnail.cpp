/*
 * Turns the first frame of a PIX or FLI/FLC file into a PNG thumbnail. RunThumbnailer parses the
 * arguments and then calls ReadFirstFrame. That function reads the file's head and picks the FLI
 * or PIX reader. It rereads the whole file only when a full head gave no frame, then takes colours
 * from the file or the viewer palettes. FitThumbnail chooses the output size, ScaleNearest
 * resamples the indices to it, and the indexed PNG is saved atomically.
 */
#include "thumbnailer/thumbnail.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>

#include "base/file_io.h"
#include "base/file_names.h"
#include "fli/fli_document.h"
#include "fli/fli_stream.h"
#include "pix/pix_document.h"
#include "shell/viewer_palettes.h"

namespace pw {
namespace {

// The first frame of nearly every file lies in its first 4 MiB; only a file whose first frame does
// not is read further.
constexpr std::uint64_t kHeadBytes = std::uint64_t{4} << 20;

// Printed to out for --help, and to err after every usage error, which then returns 2.
const char kUsage[] =
    "usage: pitwright-thumbnailer [-s SIZE] INPUT OUTPUT.png\n"
    "Draws the first frame of a PIX or FLI/FLC file as a PNG of at most SIZE x SIZE pixels (default 128).\n";

// One decoded frame. The PIX reader never sets colours; the FLI reader sets them only when the
// stream reports a palette of its own.
struct Frame {
    int width = 0;
    int height = 0;
    Bytes pixels;  // rows top-down, no padding
    std::optional<Palette256> colours;  // the file's own, when it set some
};

// Scans the whole buffer as a PIX document and copies width times height bytes of frame index 1. A
// scan that finds no frame fails with the scan's own reason.
Result<Frame> PixFirstFrame(const Bytes& bytes) {
    PixDocument doc;
    doc.PixFileLength = static_cast<std::int32_t>(bytes.size());
    doc.PixBytes = ToPixelBytes(bytes);
    const PixScanReport report = ScanPixFrames(doc);
    if (report.framesFound == 0) return Failure(report.problem);
    if (doc.FrameWidths[1] <= 0 || doc.FrameHeights[1] <= 0) return Failure("Its first frame has no pixels.");
    const std::uint8_t* p = FramePixelData(doc, 1);
    const std::size_t n = static_cast<std::size_t>(doc.FrameWidths[1]) * static_cast<std::size_t>(doc.FrameHeights[1]);
    return Frame{doc.FrameWidths[1], doc.FrameHeights[1], Bytes(p, p + n), std::nullopt};
}

// Decodes exactly one frame with next() and copies frameBytes() bytes from the stream's pixel
// buffer.
Result<Frame> FliFirstFrame(const Bytes& bytes) {
    Result<FliFrameStream> stream = FliFrameStream::Open(bytes.data(), bytes.size());
    if (!stream) return Failure(stream.error());
    FliFrameStream& s = stream.value();
    if (Result<void> r = s.next(); !r) return Failure(r.error());
    Frame f{s.width(), s.height(), Bytes(s.pixels(), s.pixels() + s.frameBytes()), std::nullopt};
    if (const Palette256* own = s.colours()) f.colours = *own;
    return f;
}

// At most five digits keeps stoi from overflowing. For example, "0128" gives 128, while "-5",
// "12a" and "99999" are refused.
std::optional<int> ParseSize(const std::string& word) {
    if (word.empty() || word.size() > 5 ||
        !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int v = std::stoi(word);
    if (v < 1 || v > kMaxThumbnailSize) return std::nullopt;
    return v;
}

}  // namespace

ThumbnailSize FitThumbnail(int w, int h, int size) {
    if (w <= 0 || h <= 0 || size <= 0) return {};
    // Enlargement case: a 64x32 frame at size 128 has factor min(2, 4) = 2 and gives 128x64. The
    // factor is at least 1 here because both sides fit.
    if (w <= size && h <= size) {
        const int factor = std::min(size / w, size / h);
        return {w * factor, h * factor};
    }
    // Shrink case: each side is scaled by size/longer, rounded half up, in 64 bits. For 640x480 at
    // 128, the height is (61440 + 320) / 640 = 96, so the result is 128x96.
    const std::int64_t longer = std::max(w, h);
    auto side = [&](int v) {
        return static_cast<int>(std::max<std::int64_t>(1, (std::int64_t{v} * size + longer / 2) / longer));
    };
    return {side(w), side(h)};
}

Bytes ScaleNearest(const std::uint8_t* pixels, int w, int h, std::size_t stride, int outW, int outH) {
    if (!pixels || w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return {};
    Bytes out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH));
    std::vector<std::size_t> column(static_cast<std::size_t>(outW));
    // Maps the centre of each output column back to a source column. For w=4 and outW=2 this gives
    // columns 1 and 3. Since 2x+1 < 2*outW, the index stays below w.
    for (int x = 0; x < outW; ++x)
        column[static_cast<std::size_t>(x)] =
            static_cast<std::size_t>((std::int64_t{2} * x + 1) * w / (std::int64_t{2} * outW));
    std::uint8_t* o = out.data();
    for (int y = 0; y < outH; ++y) {
        // Rows are mapped the same way, through stride, so padded sources work too.
        const std::size_t row = static_cast<std::size_t>((std::int64_t{2} * y + 1) * h / (std::int64_t{2} * outH));
        const std::uint8_t* src = pixels + row * stride;
        for (int x = 0; x < outW; ++x) *o++ = src[column[static_cast<std::size_t>(x)]];
    }
    return out;
}

Result<IndexedImage> ReadFirstFrame(const std::string& path, const ProgramFiles& files) {
    ReadResult head = ReadFileHead(path, kHeadBytes);
    if (!head) return Failure(ErrorCode::Unreadable, head.error());
    const Bytes& b = head.value();
    // The type word in the head wins. The name's ending only decides when the head is not
    // recognised as FLI.
    const bool fli = IsFliHead(b.data(), b.size()) || EndsWithNoCase(path, ".fli") || EndsWithNoCase(path, ".flc");
    auto firstFrame = [fli](const Bytes& bytes) { return fli ? FliFirstFrame(bytes) : PixFirstFrame(bytes); };

    Result<Frame> frame = firstFrame(b);
    // Only a head that filled kHeadBytes can be a cut-off file. A shorter head is already the
    // whole file, so its failure stands.
    if (!frame && b.size() == kHeadBytes) {
        // The first frame may go on past the head: read the whole file, as far as a load would.
        ReadResult whole = ReadWholeFile(path, fli ? kMaxFliFileBytes : kMaxPixFileBytes);
        if (!whole) return Failure(ErrorCode::Unreadable, whole.error());
        frame = firstFrame(whole.value());
    }
    if (!frame) return Failure(frame.error());

    IndexedImage image{frame->width, frame->height, std::move(frame->pixels), {}};
    if (frame->colours) {
        image.colours = *frame->colours;
    } else {
        // The viewer palettes are read only when the file set no colours, so a file with its own
        // palette never needs pitwr.dat.
        const Result<ViewerPalettes> palettes = ReadViewerPalettes(files);
        if (!palettes) return Failure(palettes.error());
        image.colours = fli ? palettes->menu : palettes->pix;
    }
    return image;
}

int RunThumbnailer(const std::vector<std::string>& args, const ProgramFiles& files, std::ostream& out,
                   std::ostream& err) {
    auto usage = [&err](const std::string& why) {
        err << "pitwright-thumbnailer: " << why << "\n" << kUsage;
        return 2;
    };
    int size = 128;
    std::vector<std::string> paths;
    bool options = true;
    // Options are recognised until "--". A lone "-" counts as a path because only words longer
    // than one character can be options.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && (a == "--help" || a == "-h")) {
            out << kUsage;
            return 0;
        }
        if (options && a == "--version") {
            out << "pitwright-thumbnailer " << PITWRIGHT_VERSION << "\n";
            return 0;
        }
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "-s" || a == "--size")) {
            // "-s" given as the last word has no value to read.
            if (i + 1 >= args.size()) return usage(a + " needs a SIZE");
            const std::optional<int> v = ParseSize(args[++i]);
            if (!v) return usage("SIZE must be a whole number from 1 to " + std::to_string(kMaxThumbnailSize) +
                                 ", not '" + args[i] + "'");
            size = *v;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return usage("unknown option '" + a + "'");
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) return usage("it takes an INPUT and an OUTPUT file");
    const std::string& input = paths[0];
    const std::string& output = paths[1];
    // Checked before reading, so an output that names the input can never overwrite it.
    if (NamesSameFile(input, output)) {
        err << "pitwright-thumbnailer: " << output << " is the input file itself\n";
        return 1;
    }

    const Result<IndexedImage> frame = ReadFirstFrame(input, files);
    if (!frame) {
        // The file layer's reason names the file already.
        err << "pitwright-thumbnailer: " << (frame.code() == ErrorCode::Unreadable ? "" : input + ": ") << frame.error()
            << "\n";
        return 1;
    }
    const IndexedImage& f = frame.value();
    // The stride is the frame width because Frame pixels are stored without row padding.
    const ThumbnailSize fit = FitThumbnail(f.width, f.height, size);
    const Bytes scaled = ScaleNearest(f.pixels.data(), f.width, f.height, static_cast<std::size_t>(f.width),
                                      fit.width, fit.height);
    Bytes png;
    // The scaled indices are encoded with the same 256 colours chosen in ReadFirstFrame.
    if (Result<void> r = EncodeIndexedPng(fit.width, fit.height, scaled.data(), static_cast<std::size_t>(fit.width),
                                          f.colours, png);
        !r) {
        err << "pitwright-thumbnailer: " << input << ": " << r.error() << "\n";
        return 1;
    }
    // Any failure while saving leaves no partial OUTPUT and returns 1.
    if (Result<void> r = WriteFileAtomic(output, png); !r) {
        err << "pitwright-thumbnailer: " << r.error() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace pw
