#include "cli/fli_commands.h"

#include "cli/cli_words.h"
#include "cli/fli_arrange_commands.h"
#include "cli/bmp_commands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "imaging/bmp.h"
#include "imaging/bmp_read.h"
#include "shell/palette_file.h"

namespace fs = std::filesystem;

namespace pw {
namespace {

const char* kFliUsage =
    "usage: pitwright-cli fli info FILE\n"
    "       pitwright-cli fli frames FILE OUT.raw\n"
    "       pitwright-cli fli bmp FILE FRAME OUT.bmp [--palette menu|race|file] [--data FILE]\n"
    "       pitwright-cli fli export FILE DIR [--palette menu|race] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli fli import FILE BMP|PNG -o OUT [--frame N]\n"
    "       pitwright-cli fli build OUT.fli PICTURE... [--speed MS]\n"
    "       pitwright-cli fli delete FILE N -o OUT\n"
    "       pitwright-cli fli insert FILE N PICTURE -o OUT\n"
    "       pitwright-cli fli move FILE FROM TO -o OUT\n"
    "       pitwright-cli fli speed FILE MS -o OUT\n";

int Usage(const std::string& why) {
    std::cerr << "pitwright-cli fli: " << why << "\n" << kFliUsage;
    return 2;
}

int Fail(const std::string& why) {
    std::cerr << "pitwright-cli: " << why << "\n";
    return 1;
}

// Reads and decodes FILE; 0 when doc holds it (damaged or not), else the exit code after reporting.
int Load(const std::string& path, FliDocument& doc, FliDecodeReport& report) {
    const FliLoadResult load = LoadFliDocument(path, doc);
    if (!load.ok()) return Fail(load.error->what.find(path) == std::string::npos ? path + ": " + load.error->what
                                                                                  : load.error->what);
    report = load.report;
    return 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    return ca == fs::weakly_canonical(b, ec) && !ec;
}

std::string DefaultPaletteFile() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "pitwr.dat";
    return (exe.parent_path() / "pitwr.dat").string();
}

int Info(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, 1, {});
    if (!w.error.empty()) return Usage(w.error);
    const std::vector<std::string>& pos = w.positional;
    if (pos.size() != 1) return Usage("info takes one FILE");
    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    std::cout << "Frames = " << doc.FliFrameCount << "\nWidth = " << doc.FliWidth << "\nHeight = " << doc.FliHeight
              << '\n';
    for (const auto& [type, count] : doc.FliChunkCounts) std::cout << "chunk " << type << ": " << count << '\n';
    std::cout << std::flush;
    if (report.damaged) return Fail(pos[0] + ": " + report.problem);
    return 0;
}

// Every frame's indices, frame after frame. A damaged file gives the frames read before the
// damage, and exit code 1.
int Frames(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, 1, {});
    if (!w.error.empty()) return Usage(w.error);
    const std::vector<std::string>& pos = w.positional;
    if (pos.size() != 2) return Usage("frames takes FILE OUT.raw");
    if (SameFile(pos[1], pos[0])) return Fail(pos[1] + " is the animation itself; choose another output.");
    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    const int frames = report.damaged ? report.framesDecoded : doc.FliFrameCount;
    if (frames == 0) return Fail(pos[0] + ": " + report.problem + " Nothing was written.");
    if (std::string err = WriteFileAtomic(pos[1], doc.FliPixels.data(), doc.frameBytes() * static_cast<std::size_t>(frames));
        !err.empty())
        return Fail(err);
    if (report.damaged)
        return Fail(pos[0] + ": " + report.problem + " Only the " + std::to_string(frames) + " frames before it were written.");
    return 0;
}

int Bmp(const std::vector<std::string>& args) {
    const Words w = SplitWords(args, 1, {"--palette", "--data"});
    if (!w.error.empty()) return Usage(w.error);
    const std::vector<std::string>& pos = w.positional;
    const auto& opts = w.options;
    if (pos.size() != 3) return Usage("bmp takes FILE FRAME OUT.bmp");
    std::string paletteName = "menu", dataPath = DefaultPaletteFile();
    for (const auto& [opt, value] : opts) (opt == "--palette" ? paletteName : dataPath) = value;
    if (paletteName != "menu" && paletteName != "race" && paletteName != "file")
        return Usage("--palette is menu, race or file, not '" + paletteName + "'");
    const std::string& frameWord = pos[1];
    int k = 0;
    if (frameWord.empty() || frameWord.size() > 9 ||
        !std::all_of(frameWord.begin(), frameWord.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Usage("FRAME must be a frame number, not '" + frameWord + "'");
    k = std::stoi(frameWord);
    const std::string& outPath = pos[2];
    if (SameFile(outPath, pos[0]) || (paletteName != "file" && SameFile(outPath, dataPath)))
        return Fail(outPath + " is one of the command's inputs; choose another output.");

    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    if (k < 1 || k > doc.FliFrameCount)
        return Fail(pos[0] + " has " + std::to_string(doc.FliFrameCount) + " frame" +
                    (doc.FliFrameCount == 1 ? "" : "s") + "; there is no frame " + frameWord + ".");
    if (report.damaged && k > report.framesDecoded) return Fail(pos[0] + ": " + report.problem);

    Bytes bmp;
    if (paletteName == "file") {
        if (doc.FliPalettes.empty()) return Fail(pos[0] + " holds no palette of its own; use --palette menu or race.");
        const auto block = MakeBmpHeaderBlock(doc.FliPalettes.front().colours);
        bmp.assign(block.begin(), block.end());
    } else {
        const PaletteFileResult pal = ReadPaletteData(dataPath);
        if (pal.status == PaletteFileStatus::Missing) return Fail("cannot read the palette file " + dataPath);
        if (pal.status != PaletteFileStatus::Ok)
            return Fail(dataPath + " is not a palette file: it must be " + std::to_string(kPaletteDataSize) + " bytes");
        CopyBmpHeader(bmp, pal.data, paletteName == "race" ? kRacePalette : kMenuPalette);
    }
    BuildBmpImage(bmp, doc.FliWidth, doc.FliHeight, doc.frame(k));
    if (std::string err = WriteFileAtomic(outPath, bmp); !err.empty()) return Fail(err);
    if (report.damaged) std::cerr << "pitwright-cli: warning: " << report.problem << "\n";
    return 0;
}

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// An animation from 8-bit pictures (BMP or indexed PNG) of one size, one frame each, in the
// order given; the colours are the first picture's.
int Build(const std::vector<std::string>& args) {
    const Words words = SplitWords(args, 1, {"--speed"});
    if (!words.error.empty()) return Usage(words.error);
    const std::vector<std::string>& pos = words.positional;
    const auto& opts = words.options;
    if (pos.size() < 2) return Usage("build takes OUT.fli and one or more pictures");
    std::uint32_t speed = 70;
    for (const auto& [name, value] : opts) {
        const bool digits = !value.empty() && value.size() <= 9 &&
                            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoul(value) == 0)
            return Usage("--speed takes the milliseconds between frames, not '" + value + "'");
        speed = static_cast<std::uint32_t>(std::stoul(value));
    }
    const std::string& outPath = pos[0];
    const int count = static_cast<int>(pos.size()) - 1;
    if (count > 0xFFFF) return Fail("an animation holds at most 65535 frames; " + std::to_string(count) + " pictures were given");
    for (int i = 1; i <= count; ++i)
        if (SameFile(outPath, pos[static_cast<std::size_t>(i)]))
            return Fail(outPath + " is one of the command's inputs; choose another output.");

    Bytes frames;
    Palette256 colours{};
    int w = 0, h = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string& path = pos[static_cast<std::size_t>(i)];
        ReadResult read = ReadWholeFile(path, kMaxBmpFileBytes);
        if (!read.ok()) return Fail(read.error);
        IndexedPictureResult picture = ReadIndexedPicture(read.bytes);
        if (!picture.ok()) return Fail(path + ": " + picture.error);
        const IndexedImage& img = picture.image;
        if (i == 1) {
            w = img.width;
            h = img.height;
            colours = img.colours;
            if (w > kMaxFliSide || h > kMaxFliSide)
                return Fail(path + " is " + SizeText(w, h) + " pixels; an animation is at most " +
                            SizeText(kMaxFliSide, kMaxFliSide) + ".");
            const std::uint64_t all = std::uint64_t{img.pixels.size()} * static_cast<std::uint64_t>(count);
            if (all > kMaxFliDecodedBytes)
                return Fail(std::to_string(count) + " frames of " + SizeText(w, h) + " pixels are more than an animation may hold.");
            frames.reserve(static_cast<std::size_t>(all));
        } else if (img.width != w || img.height != h) {
            return Fail(path + " is " + SizeText(img.width, img.height) + " pixels, but the first picture, " + pos[1] +
                        ", is " + SizeText(w, h) + ": all frames of an animation are of one size.");
        }
        frames.insert(frames.end(), img.pixels.begin(), img.pixels.end());
    }

    FliDocument doc;
    doc.FliBytes = EncodeFliAnimation(frames.data(), w, h, count, colours, speed);
    if (doc.FliBytes.empty() || doc.FliBytes.size() > 0x7FFFFFFFu) return Fail("the animation is too large to be written");
    doc.FliFileLength = static_cast<std::int32_t>(doc.FliBytes.size());
    std::error_code ec;
    const SaveResult saved = SaveFliFile(doc, outPath, fs::exists(outPath, ec) || fs::is_symlink(outPath, ec));
    if (!saved.ok()) return Fail(saved.error);
    return 0;
}

}  // namespace

int RunFliCommand(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("a command is missing");
    const std::string& cmd = args[0];
    if (cmd == "info") return Info(args);
    if (cmd == "frames") return Frames(args);
    if (cmd == "bmp") return Bmp(args);
    if (cmd == "build") return Build(args);
    if (cmd == "export" || cmd == "import") return RunFliBmpCommand(args);
    if (cmd == "delete" || cmd == "insert" || cmd == "move" || cmd == "speed") return RunFliArrangeCommand(args);
    return Usage("unknown command '" + cmd + "'");
}

}  // namespace pw
