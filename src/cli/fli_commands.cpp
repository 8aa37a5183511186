#include "cli/fli_commands.h"

#include "cli/cli_words.h"
#include "cli/fli_arrange_commands.h"
#include "cli/bmp_commands.h"
#include "cli/json_text.h"
#include "cli/picture_commands.h"
#include "cli/progress.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include "base/file_io.h"
#include "fli/fli_document.h"
#include "fli/fli_encode.h"
#include "fli/fli_palette.h"
#include "imaging/bmp.h"
#include "imaging/bmp_read.h"
#include "imaging/colour_map.h"
#include "imaging/palette_quantize.h"
#include "imaging/picture.h"
#include "shell/palette_file.h"

namespace pw {
namespace {

std::string FliUsage() { return UsageLines({"fli"}); }

int Usage(const std::string& why) { return UsageError("pitwright-cli fli", why, FliUsage()); }

// Reads and decodes FILE; 0 when doc holds it (damaged or not), else the exit code after reporting.
int Load(const std::string& path, FliDocument& doc, FliDecodeReport& report) {
    if (int rc = LoadFli(path, doc)) return rc;
    report = doc.FliDamage;
    return 0;
}

// The facts of the text listing as one JSON object, for scripts.
void PrintInfoJson(const std::string& path, const FliDocument& doc, const FliDecodeReport& report) {
    std::cout << "{\"file\": " << JsonString(path) << ", \"frames\": " << doc.FliFrameCount
              << ", \"width\": " << doc.FliWidth << ", \"height\": " << doc.FliHeight << ", \"chunks\": [";
    bool first = true;
    for (const auto& [type, count] : doc.FliChunkCounts) {
        std::cout << (first ? "" : ", ") << "{\"type\": " << type << ", \"count\": " << count << "}";
        first = false;
    }
    std::cout << "], \"damaged\": " << (report.damaged ? "true" : "false")
              << ", \"problem\": " << (report.problem.empty() ? "null" : JsonString(report.problem)) << "}\n"
              << std::flush;
}

int Info(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    const bool json = TakeFlag(rest, 1, "--json");
    const Result<Words> split = SplitWords(rest, 1, {});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    const std::vector<std::string>& pos = w.positional;
    if (pos.size() != 1) return Usage("info takes one FILE");
    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    if (json) {
        PrintInfoJson(pos[0], doc, report);
    } else {
        std::cout << "Frames = " << doc.FliFrameCount << "\nWidth = " << doc.FliWidth << "\nHeight = " << doc.FliHeight
                  << '\n';
        for (const auto& [type, count] : doc.FliChunkCounts) std::cout << "chunk " << type << ": " << count << '\n';
        std::cout << std::flush;
    }
    if (report.damaged) return Fail(pos[0] + ": " + report.problem);
    return 0;
}

// Every frame's indices, frame after frame. A damaged file gives the frames read before the
// damage, and exit code 1.
int Frames(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, {});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    const std::vector<std::string>& pos = w.positional;
    if (pos.size() != 2) return Usage("frames takes FILE OUT.raw");
    if (NamesSameFile(pos[1], pos[0])) return Fail(pos[1] + " is the animation itself; choose another output.");
    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    const int frames = report.damaged ? report.framesDecoded : doc.FliFrameCount;
    if (frames == 0) return Fail(pos[0] + ": " + report.problem + " Nothing was written.");
    if (const auto written = WriteFileAtomic(pos[1], doc.FliPixels.data(), doc.frameBytes() * static_cast<std::size_t>(frames));
        !written)
        return Fail(written.error());
    if (report.damaged)
        return Fail(pos[0] + ": " + report.problem + " Only the " + std::to_string(frames) + " frames before it were written.");
    return 0;
}

int Bmp(const std::vector<std::string>& args) {
    const Result<Words> split = SplitWords(args, 1, {"--palette", "--data"});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    const std::vector<std::string>& pos = w.positional;
    const auto& opts = w.options;
    if (pos.size() != 3) return Usage("bmp takes FILE FRAME OUT.bmp");
    std::string paletteName = "menu", dataPath = DefaultPaletteFile();
    for (const auto& [opt, value] : opts) (opt == "--palette" ? paletteName : dataPath) = value;
    if (paletteName != "menu" && paletteName != "race" && paletteName != "file")
        return Usage("--palette is menu, race or file, not '" + paletteName + "'");
    const std::string& frameWord = pos[1];
    int k = 0;
    if (!ParseNumber(frameWord, k)) return Usage(NotAFrameNumber(frameWord));
    const std::string& outPath = pos[2];
    if (NamesSameFile(outPath, pos[0]) || (paletteName != "file" && NamesSameFile(outPath, dataPath)))
        return Fail(outPath + " is one of the command's inputs; choose another output.");

    FliDocument doc;
    FliDecodeReport report;
    if (int rc = Load(pos[0], doc, report)) return rc;
    if (k < 1 || k > doc.FliFrameCount)
        return Fail(NoSuchFrame(pos[0], doc.FliFrameCount, frameWord));
    if (report.damaged && k > report.framesDecoded) return Fail(pos[0] + ": " + report.problem);

    Bytes bmp;
    if (paletteName == "file") {
        // The colours the frame is shown in: palette chunks may change them from frame to frame.
        const Palette256* colours = FliPaletteAt(doc, k);
        if (!colours) return Fail(pos[0] + " holds no palette of its own; use --palette menu or race.");
        const auto block = MakeBmpHeaderBlock(*colours);
        bmp.assign(block.begin(), block.end());
    } else {
        if (int rc = LoadHeaderBlock(dataPath, paletteName == "race" ? kRacePalette : kMenuPalette, bmp)) return rc;
    }
    BuildBmpImage(bmp, doc.FliWidth, doc.FliHeight, doc.frame(k));
    if (const auto written = WriteFileAtomic(outPath, bmp); !written) return Fail(written.error());
    if (report.damaged) std::cerr << "pitwright-cli: warning: " << report.problem << "\n";
    return 0;
}

std::string SizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// An animation from pictures of one size, one frame each (an animated GIF gives all its frames),
// in the order given. The colours: the first picture's (--palette first, the default when every
// picture is 8-bit indexed: indices kept as they stand), a game palette (menu or race), or one
// made for these pictures (optimal, the default otherwise).
//
// Frames are read, matched and encoded one at a time, so what the command holds is the file it
// writes and a few frames, whatever the pictures: the headers are read first (sizes, kinds and
// frame counts, nothing decoded); an optimal palette is made from a first pass over every frame;
// then each picture is read again and each of its frames goes straight into the animation.
int Build(const std::vector<std::string>& args) {
    std::set<std::string> known = kColourOptions;
    known.insert("--speed");
    const Result<Words> split = SplitWords(args, 1, known);
    if (!split) return Usage(split.error());
    const Words& words = split.value();
    const std::vector<std::string>& pos = words.positional;
    if (pos.size() < 2) return Usage("build takes OUT.fli and one or more pictures");
    std::uint32_t speed = 70;
    const bool speedGiven = words.options.count("--speed") > 0;
    if (speedGiven) {
        const std::string value = Option(words, "--speed");
        int ms = 0;
        if (!ParseNumber(value, ms) || ms == 0) return Usage("--speed takes the milliseconds between frames, not '" + value + "'");
        speed = static_cast<std::uint32_t>(ms);
    }
    const Result<ColourWords> parsed = ParseColourWords(words, kMenuPalette, false);
    if (!parsed) return Usage(parsed.error());
    const ColourWords& colour = parsed.value();
    const std::string paletteWord = Option(words, "--palette");
    if (!paletteWord.empty() && paletteWord != "first" && paletteWord != "menu" && paletteWord != "race" &&
        paletteWord != "optimal")
        return Usage("--palette is first, menu, race or optimal, not '" + paletteWord + "'");
    const std::string& outPath = pos[0];
    const std::vector<std::string> paths(pos.begin() + 1, pos.end());
    const auto count = static_cast<std::uint64_t>(paths.size());
    if (count > 0xFFFF) return Fail("an animation holds at most 65535 frames; " + std::to_string(count) + " pictures were given");
    for (const std::string& path : paths)
        if (NamesSameFile(outPath, path)) return Fail(outPath + " is one of the command's inputs; choose another output.");

    // The headers: every picture of the first one's size, and not more frames than an animation holds.
    int w = 0, h = 0;
    std::uint64_t frameCount = 0;
    bool allIndexed = true;
    ProgressBar bar("Reading pictures", count);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        bar.update(i);
        const std::string& path = paths[i];
        ReadResult read = ReadWholeFile(path, kMaxPictureFileBytes);
        if (!read.ok()) return Fail(read.error());
        const PictureInfoResult info = ReadPictureInfo(read.value());
        if (!info.ok()) return Fail(path + ": " + info.error());
        if (i == 0) {
            w = info->width;
            h = info->height;
            if (w > kMaxFliSide || h > kMaxFliSide)
                return Fail(path + " is " + SizeText(w, h) + " pixels; an animation is at most " +
                            SizeText(kMaxFliSide, kMaxFliSide) + ".");
        } else if (info->width != w || info->height != h) {
            return Fail(path + " is " + SizeText(info->width, info->height) + " pixels, but the first picture, " +
                        paths[0] + ", is " + SizeText(w, h) + ": all frames of an animation are of one size.");
        }
        allIndexed = allIndexed && info->indexed8;
        frameCount += static_cast<std::uint64_t>(info->frames);
    }
    const std::uint64_t frameSize = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    auto tooMany = [&](std::uint64_t frames) -> std::string {
        if (frames > 0xFFFF) return "an animation holds at most 65535 frames; these pictures hold more";
        if (frames * frameSize > kMaxFliDecodedBytes)
            return std::to_string(frames) + " frames of " + SizeText(w, h) + " pixels are more than an animation may hold.";
        return {};
    };
    if (const std::string why = tooMany(frameCount); !why.empty()) return Fail(why);

    // Every frame of a picture, read from its file again, to `frame`.
    auto eachFrame = [](const std::string& path, const PictureFrameFn& frame) -> PictureResult {
        ReadResult read = ReadWholeFile(path, kMaxPictureFileBytes);
        if (!read.ok()) return Failure(read.error());
        PictureResult r = ReadPictureFrames(read.value().data(), read.value().size(), frame);
        if (!r.ok()) return Failure(path + ": " + r.error());
        return r;
    };

    const std::string paletteMode = !paletteWord.empty() ? paletteWord : allIndexed && !colour.import.dither ? "first" : "optimal";
    Palette256 colours{};
    PictureImportOptions options = colour.import;
    if (paletteMode == "optimal") {
        // One palette for every frame's colours, counted frame by frame.
        ColourHistogram histogram;
        bar.restart("Counting colours", count);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            bar.update(i);
            const PictureResult read = eachFrame(paths[i], [&](const Picture& facts, const Bytes& pixels, int) -> Result<void> {
                if (facts.kind == Picture::Kind::Rgba) histogram.add(pixels);
                else histogram.add(FrameRgba(facts, pixels));
                return {};
            });
            if (!read.ok()) return Fail(read.error());
        }
        const QuantizeResult q = OptimalPalette(histogram, options.mapOptions());
        if (!q.ok()) return Fail(q.error());
        colours = q.value();
        options.dither = options.mapOptions().dither;  // a new palette: every picture is matched to it
    } else if (paletteMode != "first") {
        const Result<Palette256> loaded =
            LoadGamePalette(colour.dataPath, paletteMode == "race" ? kRacePalette : kMenuPalette);
        if (!loaded) return Fail(loaded.error());
        colours = loaded.value();
    }

    // Pictures whose colours are matched are matched as one animation, so a pixel that does not
    // change from one frame to the next keeps its index even across pictures. The writer borrows
    // the first frame and the one before the frame it is given; `frame` is filled for each.
    std::optional<FliAnimationWriter> writer;
    FrameMapper mapper;
    Bytes first, before, frame;
    std::uint64_t written = 0;
    std::vector<int> delays;
    bar.restart("Encoding frames", frameCount);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::vector<int> pictureDelays;
        const PictureResult read = eachFrame(paths[i], [&](const Picture& facts, const Bytes& pixels, int delayMs) -> Result<void> {
            if (const std::string why = tooMany(written + 1); !why.empty()) return Failure(why);
            if (facts.width != w || facts.height != h)
                return Failure("It is " + SizeText(facts.width, facts.height) + " pixels, not the " + SizeText(w, h) + " its header gave.");
            if (!writer) {
                if (paletteMode == "first") {
                    if (facts.kind != Picture::Kind::Indexed)
                        return Failure("It has no colours of its own; choose --palette optimal, menu or race.");
                    colours = facts.colours;
                }
                Result<FrameMapper> made = MakeFrameMapper(colours, options.mapOptions());
                if (!made) return Failure(made.error());
                mapper = std::move(made.value());
                writer.emplace(w, h, colours);
            }
            if (facts.indexed8() && !options.dither) frame.assign(pixels.begin(), pixels.end());
            else frame = mapper.map(FrameRgba(facts, pixels), w, h);
            if (written == 0) {
                first.swap(frame);
                writer->add(first.data());
            } else {
                writer->add(frame.data());
                before.swap(frame);
            }
            ++written;
            bar.update(written);
            pictureDelays.push_back(delayMs);
            return {};
        });
        if (!read.ok()) return Fail(read.error());
        if (!read->problem.empty()) {
            EndProgressLine();
            std::cerr << "pitwright-cli: warning: " << paths[i] << ": " << read->problem << "\n";
        }
        if (pictureDelays.size() > 1) delays.insert(delays.end(), pictureDelays.begin(), pictureDelays.end());
    }
    // An FLC has one speed: an animation's own delays give it when --speed does not, the one most
    // of its frames use.
    if (!speedGiven && !delays.empty()) {
        std::map<int, int> uses;
        for (const int d : delays) ++uses[d];
        int best = delays[0];
        for (const int d : delays)
            if (uses[d] > uses[best]) best = d;
        speed = static_cast<std::uint32_t>(best);
        if (uses.size() > 1) {
            EndProgressLine();
            std::cerr << "pitwright-cli: warning: the animation's frames show for different times; every frame of the new one shows for "
                      << best << " ms.\n";
        }
    }
    bar.finish();
    FliDocument doc;
    doc.FliBytes = writer ? writer->finish(speed) : Bytes();
    if (doc.FliBytes.empty() || doc.FliBytes.size() > 0x7FFFFFFFu) return Fail("the animation is too large to be written");
    doc.FliFileLength = static_cast<std::int32_t>(doc.FliBytes.size());
    const SaveOutcome saved = SaveFliFile(doc, outPath, SaveReplacesFile(outPath));
    if (!saved.ok()) return Fail(saved.error());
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
