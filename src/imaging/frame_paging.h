#pragma once

// How the editors' frame strips page and their animation previews step: plain arithmetic on frame
// numbers (1-based), shared by the PIX and FLI windows.

namespace pw {

// The first frame of the page that paging button `button` (0 "<<", 1 "<", 2 ">", 3 ">>") shows,
// from the page first..last of a file with frameCount frames.
int PagedFirstFrame(int button, int first, int last, int frameCount);

// The first frame of a page of `pageSize` thumbnails that shows frame n, moved from `first` as
// little as it can be, and never past the last full page of `count` frames.
int FirstOnPageShowing(int n, int first, int count, int pageSize);

// The way an animation preview runs through its frames.
enum class AnimDirection { Forward, Backward };

// The place after `pos` (1..count) when stepping in `direction`: past the last comes the first,
// before the first the last.
int RingStep(int pos, int count, AnimDirection direction);

}  // namespace pw
