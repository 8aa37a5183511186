#pragma once
#include <cstdint>

#include "fli/fli_document.h"

namespace pw::before {

// The whole-animation encoder as it stood before frames chose among every chunk kind, for the
// benchmark's comparison only (no palette changes).
Bytes EncodeFliAnimationBefore(const std::uint8_t* frames, int width, int height, int frameCount,
                               const Palette256& palette, std::uint32_t speedMs);

}  // namespace pw::before
