#pragma once
#include <string>
#include <vector>

#include "cli/cli_words.h"
#include "imaging/palette.h"
#include "imaging/picture_import.h"

namespace pw {

// `pitwright-cli picture map IN OUT ...`: args are the words after "picture". Exit code 0 done,
// 1 bad input (reported on stderr), 2 bad usage.
int RunPictureCommand(const std::vector<std::string>& args);

// The colour options the picture commands share: --dither, --avoid, --transparent, --palette
// (race or menu; `defaultPalette` when not given) and --data.
struct ColourWords {
    PictureImportOptions import;
    int palette = kRacePalette;
    std::string dataPath;
};
inline const std::set<std::string> kColourOptions = {"--dither", "--avoid", "--transparent", "--palette", "--data"};
// Empty on success, else the usage error. --palette is read only when `readPalette`.
std::string ParseColourWords(const Words& w, int defaultPalette, bool readPalette, ColourWords& out);

// Game palette n (race or menu) from the palette file; empty on success, else the reason.
std::string LoadGamePalette(const std::string& dataPath, int n, Palette256& out);

// pitwr.dat beside the program.
std::string DefaultPaletteFilePath();

}  // namespace pw
