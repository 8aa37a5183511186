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
// The options, or the usage error. --palette is read only when `readPalette`.
Result<ColourWords> ParseColourWords(const Words& w, int defaultPalette, bool readPalette);

// Game palette n (kRacePalette or kMenuPalette) from the palette file.
Result<Palette256> LoadGamePalette(const std::string& dataPath, int n);

}  // namespace pw
