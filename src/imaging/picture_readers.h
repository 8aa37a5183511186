#pragma once
// The readers behind ReadPicture, one per format, and what they share.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture.h"

namespace pw {

// One kind of picture the program reads: how its first bytes are told, how its header and its
// pixels are read, and the file name endings it goes by. ReadPicture, ReadPictureFrames and
// ReadPictureInfo take the reader whose first bytes a file starts with.
struct PictureReader {
    const char* format;                   // as the picture's format names it: "PNG"
    std::vector<std::string> extensions;  // lower case, without the dot
    bool (*sniff)(const std::uint8_t* data, std::size_t size);
    PictureInfoResult (*info)(const std::uint8_t* data, std::size_t size);
    // A still picture is read whole, its one frame kept (`read`); an animation hands each frame to
    // the caller as it is composed and keeps none (`frames`). A reader has one of the two.
    PictureResult (*read)(const std::uint8_t* data, std::size_t size);
    PictureResult (*frames)(const std::uint8_t* data, std::size_t size, const PictureFrameFn& frame);
};

// Every reader, in the order their first bytes are tried.
const std::vector<PictureReader>& PictureReaders();
// The reader whose first bytes `data` starts with, or nullptr.
const PictureReader* PictureReaderFor(const std::uint8_t* data, std::size_t size);

PictureResult ReadPngPicture(const std::uint8_t* data, std::size_t size);
PictureResult ReadBmpPicture(const std::uint8_t* data, std::size_t size);
PictureResult ReadJpegPicture(const std::uint8_t* data, std::size_t size);
// Every frame of a GIF to `frame` as it is composed (see ReadPictureFrames); no frames kept.
PictureResult ReadGifFrames(const std::uint8_t* data, std::size_t size, const PictureFrameFn& frame);

PictureInfoResult ReadPngInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadBmpInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadJpegInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadGifInfo(const std::uint8_t* data, std::size_t size);

// The warning beside a picture whose colour profile was left out.
inline constexpr const char* kProfileIgnored =
    "Its colour profile could not be used and was left out; its colours are taken as sRGB.";

// Converts the picture's colours (RGBA frames, or an indexed picture's colours) from the ICC
// profile given to sRGB. A profile Little CMS cannot use, or one of another colour space than
// the picture's, is not applied (false): the colours are then taken as sRGB, as viewers take them.
bool ApplyIccProfile(const std::uint8_t* profile, std::size_t size, Picture& picture);

// Converts CMYK pixels (4 bytes each, inverted as Adobe writes them when `inverted`) to RGBA in
// place, through the ICC profile when one is given and usable (false when one is given but not
// usable), else by the plain formula.
bool CmykToRgba(std::uint8_t* pixels, std::size_t count, bool inverted, const std::uint8_t* profile,
                std::size_t profileSize);

// The orientation (tag 0x0112) an EXIF TIFF block gives: 1 (as stored) to 8, and 1 when the block
// gives none or cannot be read.
int ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// Turns every frame of the picture upright as an EXIF orientation of 2 to 8 says (mirrored, turned
// by a half, or turned by a quarter with width and height swapped); 1 and others leave it.
void ApplyOrientation(Picture& picture, int orientation);

}  // namespace pw
