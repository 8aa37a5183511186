#include "shell/viewer_palettes.h"

#include "shell/palette_file.h"
#include "shell/settings.h"

namespace pw {

Result<ViewerPalettes> ReadViewerPalettes(const ProgramFiles& files) {
    const PaletteFileResult data = ReadPaletteData(files.file("pitwr.dat"));
    if (!data) return Failure(data.error());
    // The PIX line counts even when other lines no longer hold (a game folder since moved): it is
    // still the palette the user chose.
    const bool menu = ReadSettings(files.file("pitwr.ini")).settings.PixPalette == kPixSettingMenu;
    return ViewerPalettes{data->palette(menu ? kMenuPalette : kRacePalette), data->palette(kMenuPalette)};
}

}  // namespace pw
