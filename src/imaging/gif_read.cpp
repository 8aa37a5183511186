#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "imaging/picture_readers.h"

namespace pw {

namespace {

struct MemoryInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* dst, int n) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (n <= 0) return 0;
    const std::size_t k = std::min(static_cast<std::size_t>(n), in->size - in->pos);
    std::memcpy(dst, in->data + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

std::string Why(int code) {
    const char* why = GifErrorString(code);
    return why ? why : "unknown error";
}

// An animation holds at most this many frames (as an FLC does).
constexpr std::size_t kMaxGifFrames = 65535;

// The most pixels one byte of a frame's compressed data can give. An LZW code of b bits (b is 12
// at most) stands for a string no longer than the table has entries, and while codes are b bits
// wide the table has fewer than 2^b; so a code gives at most 2^b / b pixels a bit, which is
// largest at b = 12: 4096 / 12 a bit, 8 * 4096 / 12 < 2731 a byte. A frame whose data is shorter
// than its pixels need by this measure cannot be whole, and is not decoded at all.
constexpr std::uint64_t kMaxGifPixelsPerByte = 2731;

// Viewers show a frame delay of 0 or 10 ms as 100 ms; so do we, so the animation runs as seen.
int DelayMs(int hundredths) { return hundredths <= 1 ? 100 : hundredths * 10; }

// The rows of an interlaced frame in the order they are stored.
int InterlacedRow(int i, int h) {
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = kStart[pass] < h ? (h - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (i < rows) return kStart[pass] + i * kStep[pass];
        i -= rows;
    }
    return h - 1;
}

// The bytes of image data in the sub-blocks from `pos` on (a length byte, that many bytes, ...,
// a 0), or nothing when the file ends before their closing 0.
std::optional<std::uint64_t> DataBytes(const MemoryInput& in) {
    std::uint64_t total = 0;
    for (std::size_t at = in.pos; at < in.size;) {
        const std::size_t n = in.data[at];
        if (n == 0) return total;
        total += n;
        at += 1 + n;
    }
    return std::nullopt;
}

std::string FrameName(std::size_t n) { return "frame " + std::to_string(n); }

// What the damage cost, for the warning beside the frames read.
std::string DamageWarning(std::size_t frames, const std::string& why) {
    return "It is a GIF damaged after frame " + std::to_string(frames) + " (" + why + "); " +
           (frames == 1 ? std::string("only the frame before the damage was read.")
                        : "the " + std::to_string(frames) + " frames before the damage were read.");
}

// Reads the GIF record by record, as viewers do: each frame composed on the screen goes to
// `frame` as soon as it is whole. Without `frame` the frames are only counted, their data skipped
// undecoded. A fault after a whole frame ends the reading with a warning and keeps what was read;
// with no whole frame the picture is refused.
PictureResult Read(const std::uint8_t* data, std::size_t size, const PictureFrameFn* frame, std::size_t& frames) {
    Picture p;
    MemoryInput input{data, size};
    int error = 0;
    GifPtr gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif) return Failure("It is a damaged GIF picture (" + Why(error) + ").");
    p.format = "GIF";
    p.kind = Picture::Kind::Rgba;
    p.width = gif->SWidth;
    p.height = gif->SHeight;
    if (const auto fits = CheckPictureBudget(static_cast<std::uint64_t>(std::max(0, p.width)),
                                             static_cast<std::uint64_t>(std::max(0, p.height)), 4);
        !fits) {
        return Failure(fits.error());
    }

    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    // The screen starts transparent, as viewers show a GIF's background.
    Bytes canvas, saved, line;
    if (frame) canvas.assign(w * h * 4, 0);
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    frames = 0;
    std::string damage;  // why the reading stopped before the trailer
    const auto atEnd = [&] { return input.pos >= input.size; };
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            damage = atEnd() ? "the file ends without its closing record" : "a record of an unknown kind follows";
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            bool whole = DGifGetExtension(gif.get(), &code, &ext) != GIF_ERROR;
            if (whole && code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (whole && ext) whole = DGifGetExtensionNext(gif.get(), &ext) != GIF_ERROR;
            if (!whole) {
                damage = atEnd() ? "the file ends inside an extension" : Why(gif->Error);
                break;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            damage = "a record of an unknown kind follows";
            break;
        }
        const std::string next = FrameName(frames + 1);
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            damage = atEnd() ? "the file ends inside " + next : Why(gif->Error);
            break;
        }
        if (frames >= kMaxGifFrames)
            return Failure("It is a GIF animation of more than " + std::to_string(kMaxGifFrames) + " frames.");
        // giflib keeps every frame's description with a copy of its colours; we need none of them.
        if (gif->SavedImages && gif->ImageCount > 0) {
            SavedImage& last = gif->SavedImages[gif->ImageCount - 1];
            if (last.ImageDesc.ColorMap && last.ImageDesc.ColorMap != gif->Image.ColorMap) {
                GifFreeMapObject(last.ImageDesc.ColorMap);
                last.ImageDesc.ColorMap = nullptr;
            }
        }
        const GifImageDesc& d = gif->Image;
        const std::optional<std::uint64_t> dataBytes = DataBytes(input);
        if (!dataBytes) {
            damage = "the file ends inside " + next;
            break;
        }
        if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) {
            damage = next + " has no size";
            break;
        }
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) {
            damage = next + " has no colours";
            break;
        }
        // Only the frame's rows that reach the screen are decoded (those after the last of them
        // in the stored order are skipped undecoded), and of those only the pixels on the screen
        // are used: a frame larger than the screen costs what the screen shows.
        const std::size_t fw = static_cast<std::size_t>(d.Width), fh = static_cast<std::size_t>(d.Height);
        const std::size_t left = static_cast<std::size_t>(d.Left), top = static_cast<std::size_t>(d.Top);
        std::size_t rowsNeeded = 0;
        if (frame && left < w && top < h) {
            for (std::size_t i = 0; i < fh; ++i) {
                const std::size_t y = top + static_cast<std::size_t>(d.Interlace ? InterlacedRow(static_cast<int>(i), static_cast<int>(fh)) : static_cast<int>(i));
                if (y < h) rowsNeeded = i + 1;
            }
        }
        if (static_cast<std::uint64_t>(fw) * rowsNeeded > kMaxGifPixelsPerByte * *dataBytes) {
            damage = next + " holds less data than its pixels need";
            break;
        }
        if (frame && gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        line.assign(frame ? fw : 0, 0);
        bool whole = true;
        std::size_t i = 0;
        for (; i < rowsNeeded; ++i) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(fw)) == GIF_ERROR) {
                whole = false;
                break;
            }
            const std::size_t y = top + static_cast<std::size_t>(d.Interlace ? InterlacedRow(static_cast<int>(i), static_cast<int>(fh)) : static_cast<int>(i));
            if (y >= h) continue;
            const std::size_t x1 = std::min(w, left + fw);
            for (std::size_t cx = left; cx < x1; ++cx) {
                const int k = line[cx - left];
                if (k == gcb.TransparentColor) continue;
                std::uint8_t* px = canvas.data() + (y * w + cx) * 4;
                if (k < map->ColorCount) {
                    px[0] = map->Colors[k].Red;
                    px[1] = map->Colors[k].Green;
                    px[2] = map->Colors[k].Blue;
                } else {
                    px[0] = px[1] = px[2] = 0;
                }
                px[3] = 255;
            }
        }
        // The rest of the frame's data is stepped over as it is stored.
        if (whole && i < fh) {
            GifByteType* block = nullptr;
            int codeSize = 0;
            whole = (i == 0 ? DGifGetCode(gif.get(), &codeSize, &block) : DGifGetCodeNext(gif.get(), &block)) != GIF_ERROR;
            while (whole && block) whole = DGifGetCodeNext(gif.get(), &block) != GIF_ERROR;
        }
        if (!whole) {
            damage = next + " is damaged (" + Why(gif->Error) + ")";
            break;
        }
        ++frames;
        if (frame) {
            if (Result<void> taken = (*frame)(p, canvas, DelayMs(gcb.DelayTime)); !taken) return Failure(taken.error());
            // What the frame leaves for the next one.
            if (gcb.DisposalMode == DISPOSE_BACKGROUND && left < w) {
                const std::size_t x1 = std::min(w, left + fw);
                for (std::size_t y = top; y < std::min(h, top + fh); ++y)
                    std::memset(canvas.data() + (y * w + left) * 4, 0, (x1 - left) * 4);
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
                canvas.swap(saved);
            }
        }
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (frames == 0)
        return Failure(damage.empty() ? "It is a GIF picture without any frame." : "It is a damaged GIF picture (" + damage + ").");
    if (!damage.empty()) p.problem = DamageWarning(frames, damage);
    p.frames.clear();
    return p;
}

}  // namespace

PictureResult ReadGifFrames(const std::uint8_t* data, std::size_t size, const PictureFrameFn& frame) {
    std::size_t frames = 0;
    return Read(data, size, &frame, frames);
}

PictureInfoResult ReadGifInfo(const std::uint8_t* data, std::size_t size) {
    std::size_t frames = 0;
    PictureInfoResult info = InfoOfHead(Read(data, size, nullptr, frames));
    if (info) info->frames = static_cast<int>(frames);
    return info;
}

}  // namespace pw
