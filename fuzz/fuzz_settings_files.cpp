// Any bytes as pitwr.ini or as a palette source: the readers must give defaults or an error,
// never crash, and whatever settings they return must be in range.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/palette_sources.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/pitwright_fuzz_" + std::to_string(::getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const pw::SettingsReadResult s = pw::ReadSettings(path);
    if (s.settings.PixPalette < 1 || s.settings.PixPalette > 2 || s.settings.FliPalette < 1 ||
        s.settings.FliPalette > 2 || s.settings.StartEditor < 1 || s.settings.StartEditor > 3)
        std::abort();
    if (s.needsSettingsWindow && s.settings.GamePath != "/") std::abort();
    const pw::PaletteSourceResult p = pw::ReadPaletteSource(path);
    if (!p.ok() && p.error.find(path) == std::string::npos) std::abort();
    return 0;
}
