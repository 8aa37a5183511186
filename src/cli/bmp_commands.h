#pragma once
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "imaging/bmp_export.h"
#include "imaging/palette.h"
#include "cli/picture_commands.h"  // ColourWords

namespace pw {

struct FliDocument;

// `pitwright-cli pix export|import ...`: args are the words after "pix", starting with the
// sub-command. Exit code 0 done, 1 bad input (reported on stderr), 2 bad usage.
int RunPixBmpCommand(const std::vector<std::string>& args);

// `pitwright-cli fli export|import ...`, the same way.
int RunFliBmpCommand(const std::vector<std::string>& args);

// The game palette a picture of w x h is matched to on import, into `palette`: loaded only for
// pictures that need it. 0 when done, else the exit code after saying why.
int ImportPalette(const Bytes& file, int w, int h, const ColourWords& colour, Palette256& palette);

// How LoadFli takes an animation. `withBar`: the decoding shows a bar on a terminal, sized by the
// frame count of the header. `refuseDamaged`: an animation that loaded with damage is refused, for a
// command that writes it back, since its lost frames would be saved as if they were its pictures.
struct FliLoadHow {
    bool withBar = false;
    bool refuseDamaged = false;
};

// Loads and decodes an FLI file into doc (doc.FliDamage says whether it is damaged). 0 when doc
// holds it, else the exit code after saying why.
int LoadFli(const std::string& path, FliDocument& doc, FliLoadHow how = {});

// Writes doc to `out` as a save does (the one-frame layout for one frame, else the whole animation),
// keeping a backup of a file it replaces. `file` names the animation when it cannot be encoded. 0
// when written, else the exit code after saying why.
int SaveFliOrFail(const std::string& file, FliDocument& doc, const std::string& out);

// `known` and the colour options of an import.
std::set<std::string> WithColourOptions(std::set<std::string> known);

// The colours a BMP built on this header block carries (the table from byte 54: blue, green, red),
// so that a PNG export shows the same palette as the BMP one.
Palette256 HeaderBlockColours(const Bytes& bmpHeaderBlock);

// The export file name for format "png": a name ending in ".bmp" ends in ".png" instead.
std::string PngFileName(const std::string& bmpFileName);

// Writes each frame as an 8-bit indexed PNG with `colours` to dir + "/" + fileName through the file
// layer; as ExportBmpFrames, a file that cannot be written is skipped and listed.
std::vector<BmpExportFailure> ExportPngFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                              const Palette256& colours, const ExportProgressFn& progress = {});

}  // namespace pw
