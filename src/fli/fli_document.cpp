/*
 * Loads an FLI or FLC animation into a FliDocument and decodes every frame into one pixel buffer.
 * LoadFliDocument reads the file into a fresh document. ReadFliHeader then checks the 128-byte
 * header and sizes FliPixels and FliFrameStarts. DecodeFliFrames then walks the frames in order
 * with DecodeFliFrameAt, starting each frame as a copy of the one before and applying its chunks
 * through FrameDecoder and applyPalette. ReadFliHeader must run before DecodeFliFrames, which
 * refuses a document whose buffers do not match its header. Damage stops decoding at the first bad
 * frame and is kept in FliDamage as plain-language text.
 */
#include "fli/fli_document.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "base/file_io.h"
#include "base/little_endian.h"
#include "shell/paths.h"

namespace pw {

// Frames are numbered from 1 and indexed directly into FliFrameStarts, so entry 0 is unused. The
// result is also nullptr when the frame's w * h bytes would run past FliPixels.
const std::uint8_t* FliDocument::frame(int k) const {
    if (k < 1 || k > FliFrameCount || static_cast<std::size_t>(k) >= FliFrameStarts.size()) return nullptr;
    const std::size_t start = static_cast<std::size_t>(FliFrameStarts[static_cast<std::size_t>(k)]);
    if (start + frameBytes() > FliPixels.size()) return nullptr;
    return FliPixels.data() + start;
}

std::uint8_t* FliDocument::frame(int k) {
    // The writable overload reuses the const one's checks and casts its result back.
    return const_cast<std::uint8_t*>(std::as_const(*this).frame(k));
}

// Divides 300 among the frames, rounding halves to even. With 7 frames, 300 / 7 is 42 remainder 6,
// and 12 > 7 rounds up to 43. With 8 frames it is 37 remainder 4, a tie, and odd 37 rounds to 38.
// DecodeFliFrames reports k times this step for frame k.
int FliProgressStep(int frameCount) {
    if (frameCount <= 0) return 0;
    int q = 300 / frameCount;
    const int r = 300 % frameCount;
    if (2 * r > frameCount || (2 * r == frameCount && (q & 1))) ++q;
    return q;
}

Result<FliHeader> ParseFliHeader(const std::uint8_t* b, std::size_t size) {
    // The fields read below sit at fixed offsets within the header, so anything shorter than 128
    // bytes is refused before any read.
    if (size < 128)
        return Failure("This file is too short to be an FLI animation: it has " + std::to_string(size) +
                         " bytes, and the header alone takes 128.");
    FliHeader h;
    h.frames = static_cast<int>(getLe16(&b[6]));
    h.width = static_cast<int>(getLe16(&b[8]));
    h.height = static_cast<int>(getLe16(&b[10]));
    // The magic is stored but not checked here, and the speed is kept raw; FliSpeedMs turns it
    // into milliseconds.
    h.magic = static_cast<std::uint16_t>(getLe16(&b[4]));
    h.speed = getLe32(&b[16]);
    if (h.frames == 0) return Failure("The file's header says the animation has no frames.");
    if (h.width < 1 || h.width > kMaxFliSide || h.height < 1 || h.height > kMaxFliSide)
        return Failure("The file's header gives a frame size of " + std::to_string(h.width) + " x " +
                         std::to_string(h.height) + " pixels; an animation can be 1 to 4096 pixels wide and high.");
    return h;
}

Result<void> ReadFliHeader(FliDocument& doc) {
    // Everything that header reading and decoding set is cleared first, so a failure below leaves
    // no frames, pixels or damage from an earlier load; FliMagic and FliSpeed are written only on
    // success.
    doc.FliFrameCount = 0;
    doc.FliWidth = doc.FliHeight = 0;
    doc.FliPixels = PixelBytes();
    doc.FliFrameStarts.clear();
    doc.FliFramesInFile = 0;
    doc.FliPalettes.clear();
    doc.FliChunkCounts.clear();
    doc.FliDamage = FliDecodeReport{};
    doc.FliCurrentFrame = doc.FliAnimFrame = 0;
    const Bytes& b = doc.FliBytes;
    const Result<FliHeader> header = ParseFliHeader(b.data(), b.size());
    if (!header) return Failure(header.error());
    const int frames = header->frames;
    const int w = header->width;
    const int h = header->height;
    // Every frame takes at least its 16-byte header, so the file bounds how many frames can have
    // pixels of their own; those it cannot hold share one black frame after them.
    const int held = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), (b.size() - 128) / 16));
    const std::uint64_t fb = std::uint64_t(w) * std::uint64_t(h);
    // With 10 frames in a 192-byte file, held is (192 - 128) / 16 = 4. Room is then made for five
    // frames: four of their own and one black frame shared by frames 5 to 10.
    const std::uint64_t total = fb * std::uint64_t(held + (held < frames ? 1 : 0));
    // The sizes are 64-bit, so many frames of 4096 x 4096 cannot wrap before this check.
    if (total > kMaxFliDecodedBytes)
        return Failure("The animation is too large to load: " + std::to_string(held) + " frames of " +
                         std::to_string(w) + " x " + std::to_string(h) + " pixels would take " +
                         std::to_string(total >> 20) + " MB, more than the 1024 MB allowed.");
    try {
        // A fresh buffer is zero without being written: frame 1 keeps zero wherever its chunks
        // set nothing, and the shared black frame stays untouched.
        doc.FliPixels = PixelBytes(static_cast<std::size_t>(total));
        // One start per frame plus the unused entry 0.
        doc.FliFrameStarts.assign(static_cast<std::size_t>(frames) + 1, 0);
    } catch (const std::bad_alloc&) {
        // On failure both buffers are emptied, so frame() finds nothing.
        doc.FliPixels = PixelBytes();
        doc.FliFrameStarts.clear();
        return Failure("There is not enough memory to load this animation (" + std::to_string(total >> 20) +
                         " MB).");
    }
    // Continuing the example, frames 1 to 4 start at 0, fb, 2fb and 3fb, and frames 5 to 10 all
    // start at 4fb, the shared black frame.
    for (int k = 1; k <= frames; ++k)
        doc.FliFrameStarts[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::min(k - 1, held) * fb);
    doc.FliFramesInFile = held;
    doc.FliMagic = header->magic;
    doc.FliSpeed = header->speed;
    doc.FliFrameCount = frames;
    doc.FliWidth = w;
    doc.FliHeight = h;
    return {};
}

namespace {

// One frame's worth of decoding: every read is checked against the chunk's end and every write
// against the frame's end. A method returns nullptr when all went well, else what was wrong.
class FrameDecoder {
public:
    // `out` must hold w * h bytes; every write below is bounded by that size.
    FrameDecoder(std::uint8_t* out, int w, int h)
        : out_(out), w_(static_cast<std::size_t>(w)), h_(static_cast<std::size_t>(h)), size_(w_ * h_) {}

    // Each line begins with a count byte that is stepped over, and packets are then read until the
    // line is full. A non-negative count repeats the next byte that many times; a negative one
    // copies that many bytes. Both are cut at the line's end, and a copy still steps over every
    // byte it holds, so no run spills into the next line.
    const char* byteRun(const std::uint8_t* p, const std::uint8_t* end) const {
        for (std::size_t y = 0; y < h_; ++y) {
            // The packet count is not trusted: lines of 256 or more packets wrap it.
            if (p >= end) return "its byte-run data ends before the frame is complete";
            ++p;
            std::uint8_t* row = out_ + y * w_;
            std::size_t x = 0;
            while (x < w_) {
                if (p >= end) return "its byte-run data ends before the frame is complete";
                const int c = static_cast<std::int8_t>(*p++);
                if (c >= 0) {
                    if (p >= end) return "its byte-run data ends before the frame is complete";
                    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(c), w_ - x);
                    std::memset(row + x, *p++, n);
                    x += n;
                } else {
                    const std::size_t n = static_cast<std::size_t>(-c);
                    if (static_cast<std::size_t>(end - p) < n)
                        return "its byte-run data ends before the frame is complete";
                    const std::size_t kept = std::min(n, w_ - x);
                    std::memcpy(row + x, p, kept);
                    p += n;
                    x += kept;
                }
            }
        }
        return nullptr;
    }

    // The top two bits of each word pick its kind: 11 skips 0x10000 - op lines, 10 sets the
    // current line's last pixel from the low byte, and anything else is the line's packet count.
    // Only packet-count words advance y and use up the stated line count.
    const char* wordDelta(const std::uint8_t* p, const std::uint8_t* end) const {
        static const char* const kShort = "its word-delta data ends early";
        static const char* const kPast = "its word-delta data writes past the end of the frame";
        if (end - p < 2) return kShort;
        std::size_t lines = getLe16(p);
        p += 2;
        std::size_t y = 0;
        while (lines > 0) {
            if (end - p < 2) return kShort;
            const std::uint32_t op = getLe16(p);
            p += 2;
            switch (op >> 14) {
                case 3:  // skip lines
                    y += 0x10000 - op;
                    // y may equal h_ after a skip, so a skip reaching the bottom is accepted as
                    // long as no packets follow.
                    if (y > h_) return "its word-delta data skips past the last line";
                    continue;
                case 2:  // the line's last pixel; its packet count follows
                    if (y >= h_) return kPast;
                    out_[y * w_ + w_ - 1] = static_cast<std::uint8_t>(op);
                    continue;
                default:
                    break;
            }
            std::size_t packets = op;
            if (packets > 0 && y >= h_) return kPast;
            std::size_t pos = y * w_;
            for (; packets > 0; --packets) {
                if (end - p < 2) return kShort;
                // Each packet first skips p[0] bytes. A positive count then copies that many
                // words, and a negative one repeats the next word: a count of -3 with the word 5,9
                // writes 5,9,5,9,5,9. A count of 0 only skips.
                pos += p[0];
                const int c = static_cast<std::int8_t>(p[1]);
                p += 2;
                if (c > 0) {
                    const std::size_t n = 2 * static_cast<std::size_t>(c);
                    if (static_cast<std::size_t>(end - p) < n) return kShort;
                    // Testing pos > size_ first keeps size_ - pos from wrapping. The bound is the
                    // frame, not the line, so packets may run on into later lines.
                    if (pos > size_ || size_ - pos < n) return kPast;
                    std::memcpy(out_ + pos, p, n);
                    p += n;
                    pos += n;
                } else if (c < 0) {
                    const std::size_t n = 2 * static_cast<std::size_t>(-c);
                    if (end - p < 2) return kShort;
                    if (pos > size_ || size_ - pos < n) return kPast;
                    const std::uint8_t a = p[0], b = p[1];
                    std::uint8_t* o = out_ + pos;
                    for (std::size_t i = 0; i < n; i += 2) {
                        o[i] = a;
                        o[i + 1] = b;
                    }
                    p += 2;
                    pos += n;
                }
            }
            ++y;
            --lines;
        }
        return nullptr;
    }

    // Uses the word delta's packet layout but in bytes, with signs opposite to byte-run: a
    // non-negative count copies bytes and a negative one repeats a single byte. Only the `lines`
    // lines from `first` are touched, each with its own packet count byte and starting at column
    // 0.
    const char* byteDelta(const std::uint8_t* p, const std::uint8_t* end) const {
        static const char* const kShort = "its byte-delta data ends early";
        static const char* const kPast = "its byte-delta data writes past the end of the frame";
        if (end - p < 4) return kShort;
        const std::size_t first = getLe16(p), lines = getLe16(p + 2);
        p += 4;
        // Testing lines > h_ - first only after first <= h_ is known keeps first + lines from
        // being formed at all.
        if (first > h_ || lines > h_ - first) return "its byte-delta data skips past the last line";
        for (std::size_t y = first; y < first + lines; ++y) {
            if (p >= end) return kShort;
            std::size_t packets = *p++;
            std::size_t pos = y * w_;
            for (; packets > 0; --packets) {
                if (end - p < 2) return kShort;
                pos += p[0];
                const int c = static_cast<std::int8_t>(p[1]);
                p += 2;
                if (c >= 0) {
                    const std::size_t n = static_cast<std::size_t>(c);
                    if (static_cast<std::size_t>(end - p) < n) return kShort;
                    if (pos > size_ || size_ - pos < n) return kPast;
                    std::memcpy(out_ + pos, p, n);
                    p += n;
                    pos += n;
                } else {
                    const std::size_t n = static_cast<std::size_t>(-c);
                    if (p >= end) return kShort;
                    if (pos > size_ || size_ - pos < n) return kPast;
                    std::memset(out_ + pos, *p++, n);
                    pos += n;
                }
            }
        }
        return nullptr;
    }

    // A literal chunk must hold the whole frame; any bytes after it are ignored.
    const char* copy(const std::uint8_t* p, const std::uint8_t* end) const {
        if (static_cast<std::size_t>(end - p) < size_) return "its literal frame is shorter than the frame";
        std::memcpy(out_, p, size_);
        return nullptr;
    }

    void black() const { std::memset(out_, 0, size_); }

private:
    std::uint8_t* out_;
    std::size_t w_, h_, size_;
};

// Applies the packets of a palette chunk to `pal`; 6-bit values are widened to 8 bits.
const char* applyPalette(const std::uint8_t* p, const std::uint8_t* end, bool sixBit, Palette256& pal) {
    // Each packet skips p[0] entries from where the last one stopped, then sets p[1] colours,
    // where 0 means 256. The length check before each packet's loop covers all of its triples.
    static const char* const kShort = "its palette data ends early";
    if (end - p < 2) return kShort;
    std::size_t packets = getLe16(p);
    p += 2;
    std::size_t index = 0;
    for (; packets > 0; --packets) {
        if (end - p < 2) return kShort;
        index += p[0];
        const std::size_t n = p[1] == 0 ? 256 : p[1];
        p += 2;
        if (static_cast<std::size_t>(end - p) < 3 * n) return kShort;
        for (std::size_t i = 0; i < n; ++i, ++index, p += 3) {
            // Colours past index 255 still step over their three bytes, so the packets after them
            // stay aligned.
            if (index >= 256) continue;  // colours beyond the 256th have nowhere to go
            auto widen = [sixBit](std::uint8_t v) -> std::uint8_t {
                if (!sixBit) return v;
                // A six-bit value is masked and its top two bits are repeated at the bottom: 63
                // becomes 252 | 3 = 255 and 32 becomes 128 | 2 = 130, so 0 to 63 spans 0 to 255.
                v &= 0x3F;
                return static_cast<std::uint8_t>((v << 2) | (v >> 4));
            };
            pal[index] = Rgb{widen(p[0]), widen(p[1]), widen(p[2])};
        }
    }
    return nullptr;
}

// The closing sentence says how many frames before `frame` were read; for frame 1 or below, none
// were.
std::string damageText(int frame, int frameCount, const std::string& what) {
    std::string s = "The animation is damaged in frame " + std::to_string(frame) + " of " +
                    std::to_string(frameCount) + ": " + what + ".";
    if (frame == 2)
        s += " Frame 1 was read; from frame 2 on the pictures are incomplete.";
    else if (frame > 2)
        s += " Frames 1 to " + std::to_string(frame - 1) + " were read; from frame " + std::to_string(frame) +
             " on the pictures are incomplete.";
    else
        s += " No frame could be read completely.";
    return s;
}

}  // namespace

const char* DecodeFliFrameAt(const std::uint8_t* file, std::size_t fileSize, std::size_t& pos, std::uint8_t* out,
                             int width, int height, Palette256& palette, bool& paletteSet,
                             std::map<int, int>* chunkCounts) {
    // Cleared first, so the caller sees true only when a palette chunk of this frame was applied
    // whole.
    paletteSet = false;
    auto count = [chunkCounts](int type) {
        if (chunkCounts) ++(*chunkCounts)[type];
    };
    // Chunks of the family's own kinds that are not frames (the prefix chunk 0xF100, other
    // tools' tables in 0xF1xx) are skipped by their size; anything else where a frame should
    // start is damage, not a frame to guess at.
    std::uint32_t frameSize = 0;
    for (;;) {
        // pos > fileSize is tested first because a previous frame whose stated size ran past the
        // file leaves pos beyond it.
        if (pos > fileSize || fileSize - pos < 6) return "the file ends before this frame";
        frameSize = getLe32(file + pos);
        const std::uint32_t type = getLe16(file + pos + 4);
        if (type == kFliFrameMagic) break;
        if ((type & 0xFF00) != 0xF100) return "it does not start with a frame header";
        if (frameSize < 6) return "a chunk before it has a size below its own header";
        if (fileSize - pos < frameSize) return "a chunk before it has a size that points past the end of the file";
        count(static_cast<int>(type));
        // pos moves past the skipped chunks even when the frame later fails.
        pos += frameSize;
    }
    if (frameSize < 16) return "its frame size is below 16";
    if (fileSize - pos < 16) return "the file ends inside its frame header";
    // A frame of just its header is empty whatever its chunk count says.
    const std::size_t chunks = frameSize == 16 ? 0 : getLe16(file + pos + 6);
    // Another writer may state a last frame a little beyond the end of the file: the chunks
    // themselves must fit.
    const std::size_t frameEnd = pos + frameSize;
    // Chunks are bounded by the smaller of the frame's stated end and the file's end, and the
    // messages below name which one a chunk passed.
    const std::size_t limit = std::min(frameEnd, fileSize);
    std::size_t c = pos + 16;
    const FrameDecoder dec(out, width, height);
    for (std::size_t i = 0; i < chunks; ++i) {
        if (limit < c || limit - c < 6)
            return frameEnd > fileSize ? "the file ends inside it" : "its chunks run past the frame's size";
        const std::size_t size = getLe32(file + c);
        const int type = static_cast<int>(getLe16(file + c + 4));
        if (size < 6) return "a chunk size is below the chunk's header";
        if (size > limit - c)
            return size > fileSize - c ? "a chunk size points past the end of the file"
                                       : "a chunk size points past the end of the frame";
        count(type);
        const std::uint8_t* data = file + c + 6;
        const std::uint8_t* end = file + c + size;
        const char* err = nullptr;
        switch (type) {
            case kFliChunkByteRun: err = dec.byteRun(data, end); break;
            case kFliChunkWordDelta: err = dec.wordDelta(data, end); break;
            case kFliChunkByteDelta: err = dec.byteDelta(data, end); break;
            case kFliChunkCopy: err = dec.copy(data, end); break;
            case kFliChunkBlack: dec.black(); break;
            case kFliChunkColour256:
            case kFliChunkColour64: {
                // A palette chunk counts whole or not at all.
                Palette256 next = palette;
                err = applyPalette(data, end, type == kFliChunkColour64, next);
                if (!err) {
                    // The palette passed in is carried from frame to frame, so later palette
                    // chunks change only the entries they name.
                    palette = next;
                    paletteSet = true;
                }
                break;
            }
            default: break;  // the stamp and kinds we do not know: skipped
        }
        if (err) return err;
        c += size;
    }
    // pos moves to the stated end even when that lies beyond the file; the next call then fails at
    // its first check.
    pos = frameEnd;
    return nullptr;
}

FliDecodeReport DecodeFliFrames(FliDocument& doc, const FliProgressFn& progress) {
    FliDecodeReport report;
    doc.FliPalettes.clear();
    doc.FliChunkCounts.clear();
    doc.FliCurrentFrame = doc.FliAnimFrame = 1;
    doc.FliDamage = FliDecodeReport{};
    const int count = doc.FliFrameCount;
    const std::size_t fb = doc.frameBytes();
    const int held = doc.FliFramesInFile;
    // These checks match what ReadFliHeader sets up. A document not prepared by it is reported as
    // damaged at frame 1 without reading the file.
    if (count < 1 || fb == 0 || held < 0 || held > count ||
        doc.FliFrameStarts.size() < static_cast<std::size_t>(count) + 1 ||
        doc.FliPixels.size() < fb * static_cast<std::size_t>(held + (held < count ? 1 : 0)) || !doc.frame(count)) {
        report.damaged = true;
        report.damagedFrame = 1;
        report.problem = "The animation's frames have not been prepared for decoding.";
        doc.FliDamage = report;
        return report;
    }

    const std::uint8_t* const file = doc.FliBytes.data();
    const std::size_t fileSize = doc.FliBytes.size();
    const int step = FliProgressStep(count);
    Palette256 palette{};
    // Frame data begins right after the 128-byte header.
    std::size_t pos = 128;

    auto fail = [&](int k, const std::string& what) {
        report.damaged = true;
        report.damagedFrame = k;
        report.problem = damageText(k, count, what);
        doc.FliDamage = report;
        return report;
    };

    for (int k = 1; k <= count; ++k) {
        // Frames past what the file can hold are not read: with 10 frames and held 4, frame 5
        // fails here, naming frames 5 to 10.
        if (k > held)
            return fail(k, "the file is too short to hold " +
                               (k == count ? std::string("it")
                                           : "frames " + std::to_string(k) + " to " + std::to_string(count)) +
                               " (every frame takes at least 16 bytes)");
        if (progress) progress(k, k * step);
        std::uint8_t* out = doc.frame(k);
        // Delta chunks describe only changes, so each frame starts as a copy of the frame before
        // it; frame 1 starts from the zeroed buffer.
        if (k > 1) std::memcpy(out, doc.frame(k - 1), fb);

        bool paletteSet = false;
        const char* err = DecodeFliFrameAt(file, fileSize, pos, out, doc.FliWidth, doc.FliHeight, palette,
                                           paletteSet, &doc.FliChunkCounts);
        // Colours a frame set before its damage are kept with what was decoded of it.
        if (paletteSet) doc.FliPalettes.push_back({k, palette});
        // A failing frame keeps whatever was decoded before the error, and framesDecoded stays at
        // k - 1.
        if (err) return fail(k, err);
        report.framesDecoded = k;
    }
    doc.FliDamage = report;
    return report;
}

// A zero speed counts as 70 ms. Under the FLI magic the speed counts 1/70 s steps and is turned
// into milliseconds rounded to nearest, so 5 gives (5000 + 35) / 70 = 71. Under any other magic it
// is already milliseconds.
std::uint32_t FliSpeedMs(std::uint16_t magic, std::uint32_t speed) {
    if (speed == 0) return 70;
    if (magic == kFliMagic) return static_cast<std::uint32_t>((std::uint64_t{speed} * 1000 + 35) / 70);
    return speed;
}

std::uint32_t FliSpeedMs(const FliDocument& doc) { return FliSpeedMs(doc.FliMagic, doc.FliSpeed); }

FliLoadResult LoadFliDocument(const std::string& path, FliDocument& doc, const FliProgressFn& progress,
                              const std::function<void(int frameCount)>& headerRead) {
    ReadResult r = ReadWholeFile(path, kMaxFliFileBytes);
    if (!r.ok()) return r.failure();
    // The work is done on a fresh document, so `doc` is left as it was when the file cannot be
    // read or its header is refused.
    FliDocument fresh;
    fresh.FliBytes = std::move(r.value());
    fresh.FliFileLength = static_cast<std::int32_t>(fresh.FliBytes.size());
    if (auto header = ReadFliHeader(fresh); !header.ok()) return header.failure();
    // headerRead receives the frame count before any frame is decoded.
    if (headerRead) headerRead(fresh.FliFrameCount);
    FliDecodeReport report = DecodeFliFrames(fresh, progress);
    fresh.FliFilePath = path;
    // A damaged animation still replaces `doc`; the damage is carried in the returned report and
    // in FliDamage.
    doc = std::move(fresh);
    return report;
}

bool IsFliContent(const std::string& path) {
    // Only the first six bytes are read, since the magic sits at offset 4.
    const ReadResult head = ReadFileHead(path, 6);
    return head.ok() && IsFliHead(head.value().data(), head.value().size());
}

bool IsFliHead(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return false;
    return IsFliMagic(getLe16(data + 4));
}

SaveOutcome SaveFliFile(const FliDocument& doc, const std::string& target, bool makeBackup) {
    // Only the first FliFileLength bytes of FliBytes are written. A negative length counts as 0,
    // and a length beyond FliBytes is cut to its size.
    const std::size_t size = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int32_t>(doc.FliFileLength, 0)), doc.FliBytes.size());
    return SaveFileBytes(target, doc.FliBytes.data(), size, makeBackup);
}

}  // namespace pw
