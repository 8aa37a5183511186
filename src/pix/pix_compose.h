#pragma once
#include <string>
#include <utility>
#include <vector>

#include "imaging/palette.h"

namespace pw {

// One frame to put into a PIX file of our own making.
struct PixFrameData {
    std::string name;  // upper case, no '.'
    int width = 0;
    int height = 0;
    Bytes pixels;  // width*height palette indices, rows top-down
};

// A PIX file of our own layout that ScanPixFrames reads back frame for frame: a short text file
// header without any byte 3, then per frame the marker 3, the record length, big-endian width and
// height, "NAME.PIX" padded to 16 bytes past the dot, a byte 1 and the pixels.
Bytes ComposePixFile(const std::vector<PixFrameData>& frames);

// The demo files WriteDemoPixFiles writes: file name and content.
std::vector<std::pair<std::string, Bytes>> DemoPixFiles();

}  // namespace pw
