// Any bytes as pitwr.ini, as pitwr.dat or as a palette source: the readers must give defaults or
// an error, never crash; whatever settings they return must be in range, pitwr.dat must be taken
// exactly when it has its one right length, and an error names the file.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/palette_sources.h"
#include "shell/palette_file.h"
#include "shell/settings.h"

namespace {

// The readers take a path: the harness's scratch file is an anonymous in-memory file, named
// through /proc, so nothing is left in any directory however the run ends (a crash or a kill
// included). It is rewritten for each input; a synced atomic save each time would cost most of
// the run.
int ScratchFd() {
    static const int fd = ::memfd_create("pitwright_fuzz", MFD_CLOEXEC);
    return fd;
}

bool WriteScratch(const std::uint8_t* data, std::size_t size) {
    const int fd = ScratchFd();
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!WriteScratch(data, size)) std::abort();  // the run would test nothing
    static const std::string path = "/proc/self/fd/" + std::to_string(ScratchFd());
    const pw::SettingsReadResult s = pw::ReadSettings(path);
    if (s.settings.PixPalette < 1 || s.settings.PixPalette > 2 || s.settings.FliPalette < 1 ||
        s.settings.FliPalette > 2 || s.settings.StartEditor < 1 || s.settings.StartEditor > 3)
        std::abort();
    if (s.needsSettingsWindow && s.settings.GamePath != "/") std::abort();

    const pw::PaletteFileResult d = pw::ReadPaletteData(path);
    if (d.ok() != (size == pw::kPaletteDataSize)) std::abort();
    if (d.ok() &&
        (!std::equal(d->BmpHeaders.begin(), d->BmpHeaders.end(), data) ||
         !std::equal(d->RgbPalettes.begin(), d->RgbPalettes.end(), data + d->BmpHeaders.size())))
        std::abort();

    const pw::PaletteSourceResult p = pw::ReadPaletteSource(path);
    if (!p.ok() && p.error().find(path) == std::string::npos) std::abort();
    return 0;
}
