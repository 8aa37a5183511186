#pragma once
// The readers behind ReadPicture, one per format, and what they share.
#include <cstddef>
#include <cstdint>

#include "imaging/picture.h"

namespace pw {

PictureResult ReadPngPicture(const std::uint8_t* data, std::size_t size);
PictureResult ReadBmpPicture(const std::uint8_t* data, std::size_t size);
PictureResult ReadJpegPicture(const std::uint8_t* data, std::size_t size);
PictureResult ReadGifPicture(const std::uint8_t* data, std::size_t size);

PictureInfoResult ReadPngInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadBmpInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadJpegInfo(const std::uint8_t* data, std::size_t size);
PictureInfoResult ReadGifInfo(const std::uint8_t* data, std::size_t size);

// Converts the picture's colours (RGBA frames, or an indexed picture's colours) from the ICC
// profile given to sRGB. A profile Little CMS cannot use, or one of another colour space than
// the picture's, is ignored: the colours are then taken as sRGB, as viewers take them.
void ApplyIccProfile(const std::uint8_t* profile, std::size_t size, Picture& picture);

// Converts CMYK pixels (4 bytes each, inverted as Adobe writes them when `inverted`) to RGBA in
// place, through the ICC profile when one is given and usable, else by the plain formula.
void CmykToRgba(std::uint8_t* pixels, std::size_t count, bool inverted, const std::uint8_t* profile,
                std::size_t profileSize);

}  // namespace pw
