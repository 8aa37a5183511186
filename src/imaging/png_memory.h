#pragma once
#include <png.h>

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

namespace pw {

// libpng over bytes in memory, for every PNG reader and writer of the program. libpng reports
// errors by longjmp; the message is kept here for the caller.
struct PngMemory {
    const std::uint8_t* data = nullptr;  // reading: the file
    std::size_t size = 0;
    std::size_t pos = 0;
    Bytes* out = nullptr;                // writing: what the file gets
    const char* fallback = "damaged PNG";  // when libpng gives no words of its own
    char message[200] = {};
    bool profileDamaged = false;  // libpng warned of the colour profile (iCCP) and left it out
};

void PngMemoryError(png_structp png, png_const_charp msg);
// libpng's warnings say nothing the user needs, but for one: a colour profile left out.
void PngMemoryWarning(png_structp png, png_const_charp msg);
void PngMemoryRead(png_structp png, png_bytep dst, png_size_t n);
void PngMemoryWrite(png_structp png, png_bytep src, png_size_t n);
void PngMemoryFlush(png_structp);

}  // namespace pw
