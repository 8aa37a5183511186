/*
 * Finds and applies the rectangles that edits change in frames of one byte per pixel, stored as
 * top-down rows. DiffFrames compares two copies of a frame. ErasedRectangle and MirrorStep work
 * out beforehand what an erase or a mirror will touch. ApplyStep writes a kept rectangle back.
 * Each result is an EditStep whose bytes are w*h, row by row, and which carries the frame's size
 * so that a frame of another size is refused.
 */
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
    // left starts at width and right at -1, so the first changed row sets both.
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = before + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* b = after + static_cast<std::size_t>(y) * stride;
        // Rows that match are skipped; for a row that differs, memcmp guarantees that the scans
        // below stop inside it.
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        // A difference exists, so the scans from each end meet a differing byte before leaving the
        // row.
        int l = 0;
        while (a[l] == b[l]) ++l;
        int r = width - 1;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    // top still -1 means no row differed, so the step keeps w and h at 0.
    if (top < 0) return s;
    s.x = left;
    s.y = top;
    // Bounds are inclusive: changes at columns 3 and 7 give x 3 and w 5.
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
    // Nothing is written unless the frame has the step's size and the rectangle lies inside it.
    if (!pixels || width != step.width || height != step.height) return false;
    if (step.x < 0 || step.y < 0 || step.w < 0 || step.h < 0 || step.x + step.w > width ||
        step.y + step.h > height)
        return false;
    const Bytes& src = undo ? step.before : step.after;
    // The chosen side must hold exactly w*h bytes; an erase's empty after fails here.
    if (src.size() != static_cast<std::size_t>(step.w) * static_cast<std::size_t>(step.h)) return false;
    for (int y = 0; y < step.h; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(step.y + y) * stride + static_cast<std::size_t>(step.x),
                    src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(step.w),
                    static_cast<std::size_t>(step.w));
    return true;
}

// Both mirrors share the label "Mirror".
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
        // An all-0 row is skipped; otherwise row[l] is not 0, so the scan from the right stops at
        // or after l.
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

EditStep MirrorStep(FrameEdit mirror, const PixelSpan& f) {
    EditStep s;
    s.width = f.w;
    s.height = f.h;
    const auto row = [&f](int y) { return f.data + static_cast<std::size_t>(y) * f.stride; };
    int top = -1, left = f.w;
    if (mirror == FrameEdit::MirrorLeftRight) {
        int bottom = -1;
        for (int y = 0; y < f.h; ++y) {
            const std::uint8_t* r = row(y);
            int l = 0;
            while (l < f.w / 2 && r[l] == r[f.w - 1 - l]) ++l;
            if (l == f.w / 2) continue;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, l);
        }
        if (top < 0) return s;
        s.x = left;
        // Width 10 and left 2 give columns 2..7, symmetric about the middle.
        s.w = f.w - 2 * left;
        s.y = top;
        s.h = bottom - top + 1;
    } else {
        int right = -1;
        // Each top-half row is compared with its partner; a middle row of an odd height never
        // moves.
        for (int y = 0; y < f.h / 2; ++y) {
            const std::uint8_t* a = row(y);
            const std::uint8_t* b = row(f.h - 1 - y);
            if (std::memcmp(a, b, static_cast<std::size_t>(f.w)) == 0) continue;
            if (top < 0) top = y;
            int l = 0;
            while (a[l] == b[l]) ++l;
            int r = f.w - 1;
            while (a[r] == b[r]) --r;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        if (top < 0) return s;
        s.x = left;
        s.w = right - left + 1;
        s.y = top;
        // Height 9 and top 1 give rows 1..7, so the rectangle mirrors onto itself.
        s.h = f.h - 2 * top;
    }
    const std::size_t n = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h);
    s.before.resize(n);
    for (int y = 0; y < s.h; ++y)
        std::memcpy(s.before.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.w),
                    row(s.y + y) + s.x, static_cast<std::size_t>(s.w));
    // The rectangle is symmetric about the middle of the frame: its mirror is what it becomes.
    s.after = s.before;
    // The edit runs on the copy, whose stride is s.w; the frame itself changes only when the step
    // is applied.
    ApplyFrameEdit(mirror, PixelSpan{s.after.data(), static_cast<std::size_t>(s.w), s.w, s.h});
    return s;
}

}  // namespace pw
