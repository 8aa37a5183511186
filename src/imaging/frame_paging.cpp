/*
 * Frame-number arithmetic for paging thumbnail strips and stepping previews.
 */
#include "imaging/frame_paging.h"

#include <algorithm>

namespace pw {

int PagedFirstFrame(int button, int first, int last, int frameCount) {
    switch (button) {
    case 0: return first - (first - 9 >= 1 ? 9 : first - 1);
    case 1: return first - 1;
    case 2: return first + 1;
    case 3: return first + (frameCount >= last + 9 ? 9 : frameCount - last);
    default: return first;
    }
}

int RingStep(int pos, int count, AnimDirection direction) {
    if (direction == AnimDirection::Forward) return pos >= count ? 1 : pos + 1;
    return pos <= 1 ? count : pos - 1;
}

// n 12, first 1, page 10, count 20: first becomes 3, within 1..11.
int FirstOnPageShowing(int n, int first, int count, int pageSize) {
    if (n < first) first = n;
    if (n > first + pageSize - 1) first = n - pageSize + 1;
    return std::clamp(first, 1, std::max(1, count - pageSize + 1));
}

}  // namespace pw
