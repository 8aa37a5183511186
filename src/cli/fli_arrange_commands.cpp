#include "cli/fli_arrange_commands.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <set>

#include "base/file_io.h"
#include "cli/bmp_commands.h"
#include "cli/cli_words.h"
#include "cli/picture_commands.h"
#include "fli/fli_arrange.h"
#include "fli/fli_edit_document.h"
#include "fli/fli_document.h"
#include "imaging/bmp_read.h"
#include "imaging/picture.h"
#include "imaging/picture_import.h"

namespace pw {
namespace {

int Usage(const std::string& why) {
    return UsageError("pitwright-cli fli", why, UsageLines({"fli delete", "fli insert", "fli move", "fli speed"}));
}

// The words of one command: `count` positionals after the command word, numbers where `numbers`
// says (their index among the positionals), -o OUT and the options `known` besides.
struct ArrangeWords {
    Words words;
    std::vector<int> numbers;
    std::string out;
};

int Split(const std::vector<std::string>& args, std::size_t count, const std::vector<std::size_t>& numbers,
          const char* shape, ArrangeWords& words, std::set<std::string> known = {}) {
    known.insert("-o");
    const Result<Words> split = SplitWords(args, 1, known);
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    words.words = w;
    if (w.positional.size() != count) return Usage(args[0] + " takes " + shape);
    words.out = Option(w, "-o");
    if (words.out.empty()) return Usage("-o OUT is required");
    for (std::size_t i : numbers) {
        int n = 0;
        if (!ParseNumber(w.positional[i], n)) return Usage("'" + w.positional[i] + "' is not a number");
        words.numbers.push_back(n);
    }
    return 0;
}

// Runs the editor's own command on FILE's animation and writes the result to OUT, holding the save
// lock while OUT is FILE itself.
int Rearrange(const ArrangeWords& w, std::unique_ptr<FliCommand> command) {
    const std::string& file = w.words.positional[0];
    const auto inPlace = LockWhenEditingInPlace(file, w.out);
    FliDocument doc;
    if (int rc = LoadFli(file, doc, {.refuseDamaged = true})) return rc;
    FliEditDocument edit(doc);
    if (const Result<void> r = edit.run(std::move(command)); !r.ok()) return Fail(file + ": " + r.error());
    return SaveFliOrFail(file, doc, w.out);
}

int Delete(const std::vector<std::string>& args) {
    ArrangeWords w;
    if (int rc = Split(args, 2, {1}, "FILE N -o OUT", w)) return rc;
    return Rearrange(w, FliDeleteFrame(w.numbers[0]));
}

int Insert(const std::vector<std::string>& args) {
    ArrangeWords w;
    if (int rc = Split(args, 3, {1}, "FILE N PICTURE -o OUT", w, WithColourOptions({}))) return rc;
    // The FLI editor shows the menu palette, so a picture is matched to it unless told otherwise.
    const Result<ColourWords> colourWords = ParseColourWords(w.words, kMenuPalette, true);
    if (!colourWords) return Usage(colourWords.error());
    const ColourWords& colour = colourWords.value();
    const std::string& file = w.words.positional[0];
    const std::string& picturePath = w.words.positional[2];
    if (NamesSameFile(w.out, picturePath)) return Fail(w.out + " is the picture to insert; choose another output.");
    const auto inPlace = LockWhenEditingInPlace(file, w.out);
    FliDocument doc;
    if (int rc = LoadFli(file, doc, {.refuseDamaged = true})) return rc;
    const int at = w.numbers[0];
    FliEditDocument edit(doc);
    // Checked before the picture is read, so a wrong number is named as such, in the command's words.
    if (at < 1 || at > doc.FliFrameCount + 1)
        if (const Result<void> r = edit.run(FliInsertFrame(at)); !r.ok()) return Fail(file + ": " + r.error());
    ReadResult read = ReadWholeFile(picturePath, std::max(kMaxBmpFileBytes, kMaxPictureFileBytes));
    if (!read.ok()) return Fail(read.error());
    Palette256 palette{};
    if (int rc = ImportPalette(read.value(), doc.FliWidth, doc.FliHeight, colour, palette)) return rc;
    // The picture as an import takes it; one that ends early is not half a frame.
    Bytes pixels(doc.frameBytes(), 0);
    const PixelCopyResult copy = ImportPicture(read.value(), doc.FliWidth, doc.FliHeight, palette, colour.import,
                                               pixels.data(), static_cast<std::size_t>(doc.FliWidth));
    if (const std::string problem = CopyProblem(copy); !problem.empty())
        return Fail(picturePath + ": " + problem + " Nothing was written.");
    if (const Result<void> r = edit.run(FliInsertFrame(at, std::move(pixels))); !r.ok()) return Fail(file + ": " + r.error());
    if (int rc = SaveFliOrFail(file, doc, w.out)) return rc;
    if (!copy->warning.empty()) std::cerr << "pitwright-cli: warning: " << picturePath << ": " << copy->warning << "\n";
    return 0;
}

int Move(const std::vector<std::string>& args) {
    ArrangeWords w;
    if (int rc = Split(args, 3, {1, 2}, "FILE FROM TO -o OUT", w)) return rc;
    return Rearrange(w, FliMoveFrame(w.numbers[0], w.numbers[1]));
}

int Speed(const std::vector<std::string>& args) {
    ArrangeWords w;
    if (int rc = Split(args, 2, {1}, "FILE MS -o OUT", w)) return rc;
    return Rearrange(w, FliSetSpeed(static_cast<std::uint32_t>(w.numbers[0])));
}

}  // namespace

int RunFliArrangeCommand(const std::vector<std::string>& args) {
    const std::string cmd = args.empty() ? std::string() : args[0];
    if (cmd == "delete") return Delete(args);
    if (cmd == "insert") return Insert(args);
    if (cmd == "move") return Move(args);
    if (cmd == "speed") return Speed(args);
    return Usage("unknown command '" + cmd + "'");
}

}  // namespace pw
