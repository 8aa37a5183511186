#include "imaging/edit_history.h"

#include <algorithm>
#include <cstring>

#include "imaging/pixel_edit.h"

namespace pw {

EditStep DiffFrames(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride, int width,
                    int height) {
    EditStep s;
    s.width = width;
    s.height = height;
    if (!before || !after || width <= 0 || height <= 0) return s;
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = before + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* b = after + static_cast<std::size_t>(y) * stride;
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int l = 0;
        while (a[l] == b[l]) ++l;
        int r = width - 1;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (top < 0) return s;
    s.x = left;
    s.y = top;
    s.w = right - left + 1;
    s.h = bottom - top + 1;
    const std::size_t n = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h);
    s.before.resize(n);
    s.after.resize(n);
    for (int y = 0; y < s.h; ++y) {
        const std::size_t src = static_cast<std::size_t>(s.y + y) * stride + static_cast<std::size_t>(s.x);
        const std::size_t dst = static_cast<std::size_t>(y) * static_cast<std::size_t>(s.w);
        std::memcpy(s.before.data() + dst, before + src, static_cast<std::size_t>(s.w));
        std::memcpy(s.after.data() + dst, after + src, static_cast<std::size_t>(s.w));
    }
    return s;
}

bool ApplyStep(const EditStep& step, bool undo, std::uint8_t* pixels, std::size_t stride, int width, int height) {
    if (!pixels || width != step.width || height != step.height) return false;
    if (step.x < 0 || step.y < 0 || step.w < 0 || step.h < 0 || step.x + step.w > width ||
        step.y + step.h > height)
        return false;
    const Bytes& src = undo ? step.before : step.after;
    if (src.size() != static_cast<std::size_t>(step.w) * static_cast<std::size_t>(step.h)) return false;
    for (int y = 0; y < step.h; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(step.y + y) * stride + static_cast<std::size_t>(step.x),
                    src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(step.w),
                    static_cast<std::size_t>(step.w));
    return true;
}

const char* FrameEditLabel(FrameEdit edit) { return edit == FrameEdit::Erase ? "Erase" : "Mirror"; }

void ApplyFrameEdit(FrameEdit edit, const PixelSpan& f) {
    switch (edit) {
        case FrameEdit::MirrorLeftRight: MirrorLeftRight(f.data, f.stride, f.w, f.h); break;
        case FrameEdit::MirrorUpsideDown: MirrorUpsideDown(f.data, f.stride, f.w, f.h); break;
        case FrameEdit::Erase: EraseFrame(f.data, f.stride, f.w, f.h); break;
    }
}

EditStep ErasedRectangle(const PixelSpan& f) {
    EditStep s;
    s.width = f.w;
    s.height = f.h;
    int top = -1, bottom = -1, left = f.w, right = -1;
    for (int y = 0; y < f.h; ++y) {
        const std::uint8_t* row = f.data + static_cast<std::size_t>(y) * f.stride;
        int l = 0;
        while (l < f.w && row[l] == 0) ++l;
        if (l == f.w) continue;
        int r = f.w - 1;
        while (row[r] == 0) --r;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (top < 0) return s;
    s.x = left;
    s.y = top;
    s.w = right - left + 1;
    s.h = bottom - top + 1;
    s.before.resize(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
    for (int y = 0; y < s.h; ++y)
        std::memcpy(s.before.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.w),
                    f.data + static_cast<std::size_t>(s.y + y) * f.stride + static_cast<std::size_t>(s.x),
                    static_cast<std::size_t>(s.w));
    return s;
}

bool MirrorChangesNothing(FrameEdit mirror, const PixelSpan& f) {
    for (int y = 0; y < f.h; ++y) {
        const std::uint8_t* row = f.data + static_cast<std::size_t>(y) * f.stride;
        if (mirror == FrameEdit::MirrorLeftRight) {
            for (int x = 0; x < f.w / 2; ++x)
                if (row[x] != row[f.w - 1 - x]) return false;
        } else if (y < f.h / 2 &&
                   std::memcmp(row, f.data + static_cast<std::size_t>(f.h - 1 - y) * f.stride, static_cast<std::size_t>(f.w)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace pw
