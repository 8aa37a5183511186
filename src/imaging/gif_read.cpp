#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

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

std::string Damaged(int code) {
    const char* why = GifErrorString(code);
    return std::string("It is a damaged GIF picture (") + (why ? why : "unknown error") + ").";
}

// An animation holds at most this many frames (as an FLC does).
constexpr std::size_t kMaxGifFrames = 65535;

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

PictureResult Read(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    Picture p;
    MemoryInput input{data, size};
    int error = 0;
    GifPtr gif(DGifOpen(&input, ReadMemory, &error));
    if (!gif) return Failure(Damaged(error));
    p.format = "GIF";
    p.kind = Picture::Kind::Rgba;
    p.width = gif->SWidth;
    p.height = gif->SHeight;
    if (const auto fits = CheckPictureBudget(static_cast<std::uint64_t>(std::max(0, p.width)),
                                             static_cast<std::uint64_t>(std::max(0, p.height)), 4);
        !fits) {
        return Failure(fits.error());
    }
    if (headerOnly) return p;

    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    // The canvas starts transparent, as viewers show a GIF's background.
    Bytes canvas(w * h * 4, 0), saved, line;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::uint64_t decoded = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Failure(Damaged(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return Failure(Damaged(gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return Failure(Damaged(gif->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return Failure(Damaged(D_GIF_ERR_WRONG_RECORD));
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Failure(Damaged(gif->Error));
        if (p.frames.size() >= kMaxGifFrames) {
            return Failure("It is a GIF animation of more than " + std::to_string(kMaxGifFrames) + " frames.");
        }
        const GifImageDesc& d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) {
            return Failure("It is a damaged GIF picture (a frame has no size).");
        }
        // The frame's own rectangle is bounded too: its rows are decoded even where they fall
        // outside the picture.
        Result<void> fits = CheckPictureBudget(static_cast<std::uint64_t>(d.Width), static_cast<std::uint64_t>(d.Height), 0);
        if (fits) fits = CheckPictureBudget(w, h, 4, decoded);
        if (!fits) return Failure(fits.error());
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) return Failure("It is a damaged GIF picture (a frame has no colours).");
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        const int fw = d.Width, fh = d.Height;
        line.assign(static_cast<std::size_t>(fw), 0);
        for (int i = 0; i < fh; ++i) {
            if (DGifGetLine(gif.get(), line.data(), fw) == GIF_ERROR) return Failure(Damaged(gif->Error));
            const std::size_t y = static_cast<std::size_t>(d.Top) + static_cast<std::size_t>(d.Interlace ? InterlacedRow(i, fh) : i);
            if (y >= h) continue;
            for (int x = 0; x < fw; ++x) {
                const std::size_t cx = static_cast<std::size_t>(d.Left) + static_cast<std::size_t>(x);
                if (cx >= w) break;
                const int k = line[static_cast<std::size_t>(x)];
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
        p.frames.push_back({canvas, DelayMs(gcb.DelayTime)});
        decoded += w * h * 4;
        // What the frame leaves for the next one.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (std::size_t y = static_cast<std::size_t>(d.Top); y < std::min(h, static_cast<std::size_t>(d.Top) + fh); ++y) {
                const std::size_t x0 = static_cast<std::size_t>(d.Left);
                if (x0 >= w) break;
                const std::size_t x1 = std::min(w, x0 + static_cast<std::size_t>(fw));
                std::memset(canvas.data() + (y * w + x0) * 4, 0, (x1 - x0) * 4);
            }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas.swap(saved);
        }
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // giflib keeps every frame's description with a copy of its colours; we need none of them.
        if (gif->SavedImages && gif->ImageCount > 0) {
            SavedImage& last = gif->SavedImages[gif->ImageCount - 1];
            if (last.ImageDesc.ColorMap) {
                GifFreeMapObject(last.ImageDesc.ColorMap);
                last.ImageDesc.ColorMap = nullptr;
            }
        }
    }
    if (p.frames.empty()) return Failure("It is a GIF picture without any frame.");
    if (p.frames.size() == 1) p.frames[0].delayMs = 0;
    return p;
}

}  // namespace

PictureResult ReadGifPicture(const std::uint8_t* data, std::size_t size) { return Read(data, size, false); }

PictureInfoResult ReadGifInfo(const std::uint8_t* data, std::size_t size) { return InfoOfHead(Read(data, size, true)); }

}  // namespace pw
