#pragma once
// Palettes told apart at a glance: colour i is i in one channel and 0 in the others.
#include <cstdint>

#include "imaging/palette.h"

namespace pw::test {

inline Palette256 ChannelRamp(int channel) {
    Palette256 p{};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t c[3] = {0, 0, 0};
        c[channel] = static_cast<std::uint8_t>(i);
        p[i] = {c[0], c[1], c[2]};
    }
    return p;
}

}  // namespace pw::test
