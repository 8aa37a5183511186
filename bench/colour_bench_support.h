#pragma once
// What the colour benchmarks share: the pictures (photos that Debian's python3-skimage ships and
// pictures of our own making), the game palettes, the error measure as the eye sees it and CPU
// clocks for this process and the programs it starts.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "imaging/palette.h"

namespace pw::bench {

// A flat area of one colour, whose mean after mapping is compared with the colour itself.
struct FlatPatch {
    int x = 0, y = 0, w = 0, h = 0;
    Rgb colour;
};

// An opaque RGBA picture (anything partly transparent already shown over black, as the mapping
// shows it), with the flat patches it holds.
struct BenchPicture {
    std::string name;
    int width = 0, height = 0;
    Bytes rgba;
    std::vector<FlatPatch> patches;
    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// The skimage photos found (`skipped` names those that are not there) and our own pictures: flat
// saturated shapes, smooth gradients, icons with soft transparent edges.
std::vector<BenchPicture> BenchPictures(std::vector<std::string>& skipped);
// One skimage photo by name, or nothing (an empty picture) when it is not there.
BenchPicture SkimagePhoto(const std::string& file);
// Our own picture of flat saturated shapes on white.
BenchPicture FlatShapes();

// "race" or "menu", read from the project's assets.
const Palette256& GamePalette(const std::string& name);

Bytes IndicesToRgba(const Bytes& indices, const Palette256& palette);

// The mean CIEDE2000 difference between two pictures of one size, after a Gaussian blur of one
// pixel in linear light when `blur` (for dithered pictures: the eye sees the mix, not its dots).
// The source's side is prepared once and reused.
class ErrorMeasure {
public:
    ErrorMeasure(const Bytes& sourceRgba, int width, int height, bool blur);
    double mean(const Bytes& rgba) const;

private:
    int w_, h_;
    bool blur_;
    std::vector<float> sourceLab_;  // CIELAB of the (blurred) source, 3 floats a pixel
};

// The CIEDE2000 difference between the source colour of a patch and the mean colour (in linear
// light) of the patch's inside after mapping; its edge of 3 pixels is left out.
double PatchError(const FlatPatch& patch, const Bytes& rgba, int width);

// CIEDE2000 between two sRGB colours.
double Ciede2000(Rgb x, Rgb y);

// CPU seconds of this process so far, and of the processes it started that have ended.
double ProcessCpuSeconds();
double ChildrenCpuSeconds();

// Writes an 8-bit RGB PNG of an RGBA picture through the file layer; false when it cannot.
bool WriteRgbPng(const std::string& path, const Bytes& rgba, int width, int height);
// A 16 x 16 RGB PNG of the palette's colours, as FFmpeg's paletteuse and ImageMagick's -remap
// take a palette, and an 8-bit indexed PNG of them for pngquant's --map.
bool WritePalettePngs(const std::string& rgbPath, const std::string& indexedPath, const Palette256& palette);
// An RGBA picture from a file (of any kind the readers take), or an empty one.
Bytes ReadRgba(const std::string& path, int& width, int& height);

// A fresh private directory under /tmp, removed when the program ends.
std::string ScratchDir();
// The first line a command prints, or "" when it cannot be run.
std::string FirstLineOf(const std::string& command);

}  // namespace pw::bench
