#include "cli/pix_commands.h"

#include "cli/cli_words.h"
#include "cli/progress.h"
#include "cli/bmp_commands.h"
#include "cli/json_text.h"

#include <iostream>
#include <map>
#include <set>

#include "imaging/bmp.h"
#include "imaging/bmp_export.h"
#include "imaging/png_io.h"
#include "pix/pix_bmp.h"
#include "pix/pix_document.h"
#include "pix/pix_edit_document.h"
#include "pix/pix_edit.h"
#include "pix/pix_write.h"
#include "base/file_io.h"
#include "shell/palette_file.h"

namespace pw {
namespace {

std::string PixUsage() { return UsageLines({"pix info", "pix bmp", "pix flip", "pix erase"}); }

int Usage(const std::string& why) { return UsageError("pitwright-cli pix", why, PixUsage()); }

// Loads FILE for a command that works on frame FRAME of it. Returns 0 when doc holds the file and
// the frame exists, else the exit code after reporting.
int LoadForFrame(const std::string& path, const std::string& frameWord, PixDocument& doc, int& k) {
    if (!ParseNumber(frameWord, k)) return Usage(NotAFrameNumber(frameWord));
    const PixLoadResult load = LoadPixDocument(path, doc);
    if (!load.ok()) return FailToLoad(path, load.failure());
    if (k < 1 || k > doc.PixFrameCount) {
        std::string why = NoSuchFrame(path, doc.PixFrameCount, frameWord);
        if (!load->problem.empty()) why += " " + load->problem;
        return Fail(why);
    }
    if (!load->problem.empty()) std::cerr << "pitwright-cli: warning: " << load->problem << "\n";
    return 0;
}

// A frame name as it may reach a terminal: control bytes escaped, so a name cannot forge output
// lines or send escape sequences.
std::string Printable(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The facts of the text listing as one JSON object, for scripts: every frame's number, name
// (8-bit text, as UTF-8), size and data offset, the total, and what the scan found wrong.
void PrintInfoJson(const std::string& path, const PixDocument& doc, const PixScanReport& report) {
    std::cout << "{\"file\": " << JsonString(path) << ", \"frames\": [";
    for (int k = 1; k <= doc.PixFrameCount; ++k)
        std::cout << (k > 1 ? ", " : "") << "{\"number\": " << k
                  << ", \"name\": " << JsonString(Latin1ToUtf8(doc.FrameNames[k]))
                  << ", \"width\": " << doc.FrameWidths[k] << ", \"height\": " << doc.FrameHeights[k]
                  << ", \"offset\": " << doc.FrameDataOffsets[k] << "}";
    std::cout << "], \"total_frames\": " << doc.PixFrameCount
              << ", \"damaged\": " << (report.damaged || report.framesFound == 0 ? "true" : "false")
              << ", \"problem\": " << (report.problem.empty() ? "null" : JsonString(report.problem)) << "}\n"
              << std::flush;
}

int Info(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    const bool json = TakeFlag(rest, 1, "--json");
    const Result<Words> split = SplitWords(rest, 1, {});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    if (w.positional.size() != 1) return Usage("info takes one FILE");
    const std::string& path = w.positional[0];

    Result<PixelBytes> read = ReadWholeFilePixels(path, kMaxPixFileBytes);
    if (!read.ok()) return Fail(read.error());
    PixDocument doc;
    doc.PixFileLength = static_cast<std::int32_t>(read.value().size());
    doc.PixBytes = std::move(read.value());
    const PixScanReport report = ScanPixFrames(doc);
    if (json) {
        PrintInfoJson(path, doc, report);
    } else {
        for (int k = 1; k <= doc.PixFrameCount; ++k)
            std::cout << k << '\t' << Printable(doc.FrameNames[k]) << '\t' << doc.FrameWidths[k] << '\t'
                      << doc.FrameHeights[k] << '\t' << doc.FrameDataOffsets[k] << '\n';
        std::cout << "Total Frames = " << doc.PixFrameCount << '\n' << std::flush;
    }
    // A file cut short or without frames is bad input; a file with more than 250 frames still
    // listed every frame the editor can use.
    if (report.damaged || report.framesFound == 0) return Fail(path + ": " + report.problem);
    if (!report.problem.empty()) std::cerr << "pitwright-cli: warning: " << report.problem << "\n";
    return 0;
}

int Bmp(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, {"--palette", "--data", "--format"});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    if (w.positional.size() != 3) return Usage("bmp takes FILE FRAME OUT.bmp");
    const auto formatOption = w.options.find("--format");
    const std::string format = formatOption != w.options.end() ? formatOption->second : "bmp";
    if (format != "bmp" && format != "png") return Usage("--format is bmp or png, not '" + format + "'");
    int palette = kRacePalette;
    palette = ParsePalette(w, palette);
    if (palette == 0) return Usage("--palette is race or menu, not '" + Option(w, "--palette") + "'");
    const auto data = w.options.find("--data");
    const std::string dataPath = data != w.options.end() ? data->second : DefaultPaletteFile();
    const std::string& outPath = w.positional[2];
    if (NamesSameFile(outPath, w.positional[0]) || NamesSameFile(outPath, dataPath))
        return Fail(outPath + " is one of the command's inputs; choose another output.");

    PixDocument doc;
    int k = 0;
    if (int rc = LoadForFrame(w.positional[0], w.positional[1], doc, k)) return rc;

    Bytes bmp;
    if (int rc = LoadHeaderBlock(dataPath, palette, bmp)) return rc;
    if (format == "png") {
        // The same colours the BMP would carry.
        const BmpExportFrame frame = PixExportFrame(doc, k, outPath);
        Bytes png;
        if (const auto encoded = EncodeIndexedPng(frame.width, frame.height, frame.pixels,
                                                  static_cast<std::size_t>(frame.width), HeaderBlockColours(bmp), png);
            !encoded)
            return Fail(outPath + ": " + encoded.error());
        bmp = std::move(png);
    } else {
        BuildPixFrameBmp(doc, k, bmp);
    }
    if (const auto written = WriteFileAtomic(outPath, bmp); !written) return Fail(written.error());
    return 0;
}

// flip and erase: the frame is changed in place in the document by the editor's own commands, and
// the file is written by the save path, keeping a .bak of a file it replaces. A mirror keeps no
// copy of the frame and no picture is made: peak memory stays near the file's size.
int EditAndSave(const std::vector<std::string>& args, bool flip) {
    const Result<Words> split = SplitWords(args, 1, {"-o"});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    if (w.positional.size() != (flip ? 3u : 2u))
        return Usage(flip ? "flip takes FILE FRAME h|v -o OUT" : "erase takes FILE FRAME -o OUT");
    const auto out = w.options.find("-o");
    if (out == w.options.end()) return Usage("-o OUT is required");
    if (flip && w.positional[2] != "h" && w.positional[2] != "v")
        return Usage("the mirror is h (left to right) or v (upside down), not '" + w.positional[2] + "'");

    const auto inPlace = LockWhenEditingInPlace(w.positional[0], out->second);
    PixDocument doc;
    int k = 0;
    if (int rc = LoadForFrame(w.positional[0], w.positional[1], doc, k)) return rc;

    if (!FramePixelData(doc, k)) return Fail(w.positional[0] + ": frame " + w.positional[1] + " cannot be read.");
    // The editor's own commands, on the file's pixels of the frame.
    PixEditorState editor;
    PixEditDocument edit(doc, editor);
    const FrameEdit what = !flip                       ? FrameEdit::Erase
                           : w.positional[2] == "h" ? FrameEdit::MirrorLeftRight
                                                    : FrameEdit::MirrorUpsideDown;
    if (const Result<void> r = edit.run(PixFrameEdit(what, k, PixCopy::File)); !r.ok())
        return Fail(w.positional[0] + ": " + r.error());

    const SaveOutcome saved = SavePixFile(doc, out->second, SaveReplacesFile(out->second));
    if (!saved.ok()) return Fail(saved.error());
    return 0;
}

}  // namespace

int RunPixCommand(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("a command is missing");
    const std::string& cmd = args[0];
    if (cmd == "info") return Info(args);
    if (cmd == "bmp") return Bmp(args);
    if (cmd == "flip") return EditAndSave(args, true);
    if (cmd == "erase") return EditAndSave(args, false);
    if (cmd == "export" || cmd == "import") return RunPixBmpCommand(args);
    return Usage("unknown command '" + cmd + "'");
}

}  // namespace pw
