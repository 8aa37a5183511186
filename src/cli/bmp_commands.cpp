#include "cli/bmp_commands.h"

#include "cli/cli_words.h"
#include "cli/picture_commands.h"
#include "cli/progress.h"

#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "base/file_io.h"
#include "fli/fli_bmp.h"
#include "fli/fli_edit_document.h"
#include "fli/fli_encode.h"
#include "imaging/bmp.h"
#include "imaging/bmp_export.h"
#include "imaging/bmp_read.h"
#include "imaging/png_io.h"
#include "pix/pix_bmp.h"
#include "pix/pix_edit_document.h"
#include "pix/pix_write.h"
#include "shell/palette_file.h"
#include "shell/paths.h"

namespace pw {
namespace {

std::string PixBmpUsage() { return UsageLines({"pix export", "pix import"}); }
std::string FliBmpUsage() { return UsageLines({"fli export", "fli import"}); }

int Usage(const std::string& usage, const std::string& why) { return UsageError("pitwright-cli", why, usage); }

// Puts palette n's header block at the start of bmp; an exit code after reporting, else 0.
int LoadHeaderBlock(const Words& w, int n, Bytes& bmp) {
    return pw::LoadHeaderBlock(Option(w, "--data", DefaultPaletteFile()), n, bmp);
}

// The --format option: "bmp" (also when not given) or "png"; empty for anything else.
std::string ParseFormat(const Words& w) {
    const std::string f = Option(w, "--format", "bmp");
    return f == "bmp" || f == "png" ? f : std::string();
}

// Writes the frames in `format` (BMPs on the header block in bmp, or PNGs with its colours) and
// lists every file that could not be written, one line each.
int WriteFrames(const std::string& dir, std::vector<BmpExportFrame> frames, Bytes& bmp, const std::string& format) {
    std::vector<BmpExportFailure> failed;
    // One picture is written in a blink; more get a bar on a terminal.
    std::optional<ProgressBar> bar;
    if (frames.size() > 1) bar.emplace("Writing pictures", frames.size());
    const ExportProgressFn progress = [&bar](std::size_t done, std::size_t) {
        if (bar) bar->update(done);
    };
    if (format == "png") {
        for (BmpExportFrame& f : frames) f.fileName = PngFileName(f.fileName);
        failed = ExportPngFrames(dir, frames, HeaderBlockColours(bmp), progress);
    } else {
        failed = ExportBmpFrames(dir, frames, bmp, progress);
    }
    if (bar) bar->finish();
    for (const BmpExportFailure& f : failed) std::cerr << "pitwright-cli: cannot write " << f.path << ": " << f.reason << "\n";
    return failed.empty() ? 0 : 1;
}

// Loads a PIX file; warns about a damaged tail. 0 when doc holds the file.
int LoadPix(const std::string& path, PixDocument& doc) {
    const PixLoadResult load = LoadPixDocument(path, doc);
    if (!load.ok()) return FailToLoad(path, load.failure());
    if (!load->problem.empty()) std::cerr << "pitwright-cli: warning: " << load->problem << "\n";
    return 0;
}

// Reads a picture for the import; 0 when `file` holds it.
int ReadBmp(const std::string& path, Bytes& file) {
    ReadResult read = ReadWholeFile(path, std::max(kMaxBmpFileBytes, kMaxPictureFileBytes));
    if (!read.ok()) return Fail(read.error());
    file = std::move(read.value());
    return 0;
}

// After the pixel copy: 0 when it was whole, else the exit code after saying why. A partial copy
// has been kept (as the import dialog keeps it), so the caller still writes the result.
int CopyOutcome(const std::string& bmpPath, const PixelCopy& copy) {
    if (!copy.warning.empty()) std::cerr << "pitwright-cli: warning: " << bmpPath << ": " << copy.warning << "\n";
    if (copy.complete()) return 0;
    return Fail(bmpPath + ": " + copy.problem);
}

int PixExport(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, {"--palette", "--frame", "--data", "--format"});
    if (!split) return Usage(PixBmpUsage(), split.error());
    const Words& w = split.value();
    if (w.positional.size() != 2) return Usage(PixBmpUsage(), "export takes FILE DIR");
    const std::string format = ParseFormat(w);
    if (format.empty()) return Usage(PixBmpUsage(), "--format is bmp or png, not '" + Option(w, "--format") + "'");
    const int palette = ParsePalette(w, kRacePalette);
    if (palette == 0) return Usage(PixBmpUsage(), "--palette is race or menu, not '" + Option(w, "--palette") + "'");
    int frame = 0;
    const std::string frameWord = Option(w, "--frame");
    if (!frameWord.empty() && !ParseNumber(frameWord, frame))
        return Usage(PixBmpUsage(), NotAFrameNumber(frameWord, true));
    const std::string& dir = w.positional[1];
    if (!IsExistingDirectory(dir)) return Fail(dir + " is no directory");

    PixDocument doc;
    if (int rc = LoadPix(w.positional[0], doc)) return rc;
    if (frame != 0)
        if (int rc = CheckFrame(w.positional[0], frame, doc.PixFrameCount)) return rc;
    Bytes bmp;
    if (int rc = LoadHeaderBlock(w, palette, bmp)) return rc;

    std::vector<BmpExportFrame> frames;
    if (frame != 0) frames.push_back(PixExportFrame(doc, frame, PixFrameFileName(doc, frame)));
    else frames = PixExportFrames(doc, PixEditorState{}, false);
    return WriteFrames(dir, std::move(frames), bmp, format);
}

// The colour options of an import; 0 when `colour` holds them, else the exit code after saying why.
int ImportColours(const std::string& usage, const Words& w, int defaultPalette, ColourWords& colour) {
    const Result<ColourWords> parsed = ParseColourWords(w, defaultPalette, true);
    if (!parsed) return Usage(usage, parsed.error());
    colour = parsed.value();
    return 0;
}

}  // namespace

// The game palette a picture is matched to. Loaded only for pictures that need it, so an 8-bit
// picture whose indices are kept imports without a palette file, as it always did, and a picture
// that is refused anyway (another size, no picture) is refused for that.
int ImportPalette(const Bytes& file, int w, int h, const ColourWords& colour, Palette256& palette) {
    const PictureInfoResult info = ReadPictureInfo(file);
    if (!info.ok() || info->width != w || info->height != h) return 0;
    if (!colour.import.dither && info->indexed8) return 0;
    const Result<Palette256> loaded = LoadGamePalette(colour.dataPath, colour.palette);
    if (!loaded) return Fail(loaded.error());
    palette = loaded.value();
    return 0;
}

int LoadFli(const std::string& path, FliDocument& doc, FliLoadHow how) {
    std::optional<ProgressBar> bar;
    const FliLoadResult load = LoadFliDocument(
        path, doc,
        [&bar](int frame, int) {
            if (bar) bar->update(static_cast<std::uint64_t>(frame - 1));
        },
        [&bar, how](int frames) {
            if (how.withBar && frames > 1) bar.emplace("Decoding frames", static_cast<std::uint64_t>(frames));
        });
    if (bar) bar->finish();
    if (!load.ok()) return FailToLoad(path, load.failure());
    if (how.refuseDamaged && load->damaged) return Fail(path + ": " + load->problem + " Nothing was written.");
    return 0;
}

int SaveFliOrFail(const std::string& file, FliDocument& doc, const std::string& out) {
    if (const auto encoded = EncodeFliDocument(doc); !encoded.ok()) return Fail(file + ": " + encoded.error());
    const SaveOutcome saved = SaveFliFile(doc, out, SaveReplacesFile(out));
    if (!saved.ok()) return Fail(saved.error());
    return 0;
}

std::set<std::string> WithColourOptions(std::set<std::string> known) {
    known.insert(kColourOptions.begin(), kColourOptions.end());
    return known;
}

namespace {

int PixImport(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, WithColourOptions({"-o"}));
    if (!split) return Usage(PixBmpUsage(), split.error());
    const Words& w = split.value();
    if (w.positional.size() != 3) return Usage(PixBmpUsage(), "import takes FILE FRAME PICTURE -o OUT");
    ColourWords colour;
    if (int rc = ImportColours(PixBmpUsage(), w, kRacePalette, colour)) return rc;
    const std::string out = Option(w, "-o");
    if (out.empty()) return Usage(PixBmpUsage(), "-o OUT is required");
    int k = 0;
    if (!ParseNumber(w.positional[1], k))
        return Usage(PixBmpUsage(), NotAFrameNumber(w.positional[1]));

    const auto inPlace = LockWhenEditingInPlace(w.positional[0], out);
    PixDocument doc;
    if (int rc = LoadPix(w.positional[0], doc)) return rc;
    if (int rc = CheckFrame(w.positional[0], k, doc.PixFrameCount)) return rc;
    Bytes file;
    if (int rc = ReadBmp(w.positional[2], file)) return rc;
    Palette256 palette{};
    if (int rc = ImportPalette(file, doc.FrameWidths[static_cast<std::size_t>(k)], doc.FrameHeights[static_cast<std::size_t>(k)],
                               colour, palette))
        return rc;
    // The editor's own import command, on a document of this file.
    PixEditorState editor;
    PixEditDocument edit(doc, editor);
    PixelCopyResult copy;
    const Result<void> imported = edit.run(pw::PixImport(k, std::move(file), palette, colour.import, &copy));
    if (!imported.ok() && !copy) return Fail(w.positional[2] + ": " + copy.error());

    const SaveOutcome saved = SavePixFile(doc, out, SaveReplacesFile(out));
    if (!saved.ok()) return Fail(saved.error());
    return CopyOutcome(w.positional[2], copy.value());
}

int FliExport(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, {"--palette", "--data", "--format"});
    if (!split) return Usage(FliBmpUsage(), split.error());
    const Words& w = split.value();
    if (w.positional.size() != 2) return Usage(FliBmpUsage(), "export takes FILE DIR");
    const std::string format = ParseFormat(w);
    if (format.empty()) return Usage(FliBmpUsage(), "--format is bmp or png, not '" + Option(w, "--format") + "'");
    // The FLI editor opens in the menu palette.
    const int palette = ParsePalette(w, kMenuPalette);
    if (palette == 0) return Usage(FliBmpUsage(), "--palette is menu or race, not '" + Option(w, "--palette") + "'");
    const std::string& dir = w.positional[1];
    if (!IsExistingDirectory(dir)) return Fail(dir + " is no directory");

    FliDocument doc;
    if (int rc = LoadFli(w.positional[0], doc, {.withBar = true})) return rc;
    Bytes bmp;
    if (int rc = LoadHeaderBlock(w, palette, bmp)) return rc;
    // A damaged animation gives the frames read before the damage, and says where it lies.
    const int rc = WriteFrames(dir, FliExportFrames(doc), bmp, format);
    if (const std::string left = FliExportDamageText(doc, 0); !left.empty()) return Fail(w.positional[0] + ": " + left);
    return rc;
}

int FliImport(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, WithColourOptions({"-o", "--frame"}));
    if (!split) return Usage(FliBmpUsage(), split.error());
    const Words& w = split.value();
    if (w.positional.size() != 2) return Usage(FliBmpUsage(), "import takes FILE PICTURE -o OUT");
    // The FLI editor shows the menu palette.
    ColourWords colour;
    if (int rc = ImportColours(FliBmpUsage(), w, kMenuPalette, colour)) return rc;
    const std::string out = Option(w, "-o");
    if (out.empty()) return Usage(FliBmpUsage(), "-o OUT is required");
    int k = 1;
    const std::string frameWord = Option(w, "--frame");
    if (!frameWord.empty() && !ParseNumber(frameWord, k))
        return Usage(FliBmpUsage(), NotAFrameNumber(frameWord, true));

    const auto inPlace = LockWhenEditingInPlace(w.positional[0], out);
    FliDocument doc;
    // Its unread frames would be written black into a file that loads as whole.
    if (int rc = LoadFli(w.positional[0], doc, {.refuseDamaged = true})) return rc;
    if (int rc = CheckFrame(w.positional[0], k, doc.FliFrameCount)) return rc;
    Bytes file;
    if (int rc = ReadBmp(w.positional[1], file)) return rc;
    Palette256 palette{};
    if (int rc = ImportPalette(file, doc.FliWidth, doc.FliHeight, colour, palette)) return rc;
    // The editor's own import command, on a document of this animation.
    FliEditDocument edit(doc);
    PixelCopyResult copy;
    const Result<void> imported = edit.run(pw::FliImport(k, std::move(file), palette, colour.import, &copy));
    if (!imported.ok() && !copy) return Fail(w.positional[1] + ": " + copy.error());

    // As the Save FLI File dialog writes.
    if (int rc = SaveFliOrFail(w.positional[0], doc, out)) return rc;
    return CopyOutcome(w.positional[1], copy.value());
}

}  // namespace

int RunPixBmpCommand(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "export") return PixExport(args);
    if (!args.empty() && args[0] == "import") return PixImport(args);
    return Usage(PixBmpUsage(), "unknown command");
}

int RunFliBmpCommand(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "export") return FliExport(args);
    if (!args.empty() && args[0] == "import") return FliImport(args);
    return Usage(FliBmpUsage(), "unknown command");
}

Palette256 HeaderBlockColours(const Bytes& bmpHeaderBlock) {
    Palette256 colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::size_t at = 54 + 4 * i;
        if (at + 3 > bmpHeaderBlock.size()) break;
        colours[i] = Rgb{bmpHeaderBlock[at + 2], bmpHeaderBlock[at + 1], bmpHeaderBlock[at]};
    }
    return colours;
}

std::string PngFileName(const std::string& bmpFileName) {
    const std::string ext = ".bmp";
    if (bmpFileName.size() >= ext.size() && bmpFileName.compare(bmpFileName.size() - ext.size(), ext.size(), ext) == 0)
        return bmpFileName.substr(0, bmpFileName.size() - ext.size()) + ".png";
    return bmpFileName + ".png";
}

std::vector<BmpExportFailure> ExportPngFrames(const std::string& dir, const std::vector<BmpExportFrame>& frames,
                                              const Palette256& colours, const ExportProgressFn& progress) {
    Bytes png;
    return ExportFrames(dir, frames, png, [&colours](const BmpExportFrame& f, Bytes& file) {
        return EncodeIndexedPng(f.width, f.height, f.pixels, static_cast<std::size_t>(f.width), colours, file);
    }, progress);
}

}  // namespace pw
