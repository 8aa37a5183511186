/*
 * Runs `picture map`: the shared colour options are parsed into ColourWords, the game palette is
 * loaded from the palette data file, and the input picture is read and mapped onto that palette.
 * The first frame is then encoded as an indexed PNG or BMP and written to OUT. ParseColourWords
 * and LoadGamePalette are declared in the header, so code outside this file can call them too.
 * Usage errors return through Usage with the picture usage lines; input failures go through Fail,
 * and warnings about the input are printed only after the output was written.
 */
#include "cli/picture_commands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "imaging/png_io.h"
#include "shell/palette_file.h"

namespace fs = std::filesystem;

namespace pw {

namespace {

int Usage(const std::string& why) { return UsageError("pitwright-cli picture", why, UsageLines({"picture"})); }

std::string Lower(std::string s) {
    // Lowercased byte by byte, only to compare extensions, so "OUT.PNG" counts as ".png"; taking
    // the byte as unsigned char keeps values above 0x7F defined for tolower.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The picture IN mapped to a game palette, written as an 8-bit indexed PNG or BMP.
int Map(const std::vector<std::string>& args) {
    std::set<std::string> known = kColourOptions;
    // Parsing starts at index 1 to skip the word "map".
    const Result<Words> split = SplitWords(args, 1, known);
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    if (w.positional.size() != 2) return Usage("map takes IN and OUT");
    // readPalette is true here, so --palette may choose the menu palette; the race palette is the
    // default.
    const Result<ColourWords> parsed = ParseColourWords(w, kRacePalette, true);
    if (!parsed) return Usage(parsed.error());
    const ColourWords& colour = parsed.value();
    const std::string& in = w.positional[0];
    const std::string& out = w.positional[1];
    const std::string ext = Lower(fs::path(out).extension().string());
    if (ext != ".png" && ext != ".bmp") return Usage("OUT must end in .png or .bmp, not '" + out + "'");
    // The picture and the palette data file are both inputs, and OUT may name neither.
    if (NamesSameFile(out, in) || NamesSameFile(out, colour.dataPath))
        return Fail(out + " is one of the command's inputs; choose another output.");

    // The palette is loaded before the picture is read, so a bad palette file is the error
    // reported first.
    const Result<Palette256> loaded = LoadGamePalette(colour.dataPath, colour.palette);
    if (!loaded) return Fail(loaded.error());
    const Palette256& palette = loaded.value();
    const PictureResult read = ReadPictureFile(in);
    if (!read.ok()) return Fail(read.error());
    const Picture& p = read.value();
    MapOptions options = colour.import.mapOptions();
    const MapResult mapped = MapPicture(p, palette, options);
    if (!mapped.ok()) return Fail(in + ": " + mapped.error());

    Bytes file;
    // Only frame 0 is encoded, with a row stride of exactly width bytes.
    if (ext == ".png") {
        if (const auto encoded = EncodeIndexedPng(p.width, p.height, mapped->frames[0].data(), static_cast<std::size_t>(p.width), palette, file);
            !encoded)
            return Fail(out + ": " + encoded.error());
    } else {
        // The BMP starts as the palette header block, and BuildBmpImage adds the image to it.
        const auto block = MakeBmpHeaderBlock(palette);
        file.assign(block.begin(), block.end());
        BuildBmpImage(file, p.width, p.height, mapped->frames[0].data());
    }
    if (const auto written = WriteFileAtomic(out, file); !written) return Fail(written.error());
    // Warnings come only after a successful write, so on failure the error line is all that
    // reaches stderr.
    if (!p.problem.empty()) std::cerr << "pitwright-cli: warning: " << in << ": " << p.problem << "\n";
    if (p.frames.size() > 1)
        std::cerr << "pitwright-cli: warning: " << in << " is an animation of " << p.frames.size()
                  << " frames; its first frame was written.\n";
    return 0;
}

}  // namespace

Result<ColourWords> ParseColourWords(const Words& w, int defaultPalette, bool readPalette) {
    ColourWords out;
    // A --dither given with an empty value is still parsed and refused if ParseDither yields
    // nothing; without --dither the import default stays.
    if (const std::string d = Option(w, "--dither"); !d.empty() || w.options.count("--dither")) {
        out.import.dither = ParseDither(d);
        if (!out.import.dither) return Failure("--dither is none, diffuse or ordered, not '" + d + "'");
    }
    if (w.options.count("--avoid")) {
        const auto avoid = ParseIndexList(Option(w, "--avoid"));
        if (!avoid) return Failure("--avoid: " + avoid.error());
        out.import.avoid = avoid.value();
    }
    if (w.options.count("--transparent")) {
        int t = 0;
        // Only the upper bound is checked here, so 256 is refused; anything ParseNumber rejects
        // gets the same message.
        if (!ParseNumber(Option(w, "--transparent"), t) || t > 255)
            return Failure("--transparent takes an index from 0 to 255, not '" + Option(w, "--transparent") + "'");
        out.import.transparentIndex = t;
    }
    // When readPalette is false, the default stays even if a --palette word was given.
    out.palette = defaultPalette;
    if (readPalette && w.options.count("--palette")) {
        // The fallback 0 marks a word that is neither race nor menu, which the next line turns
        // into a usage error.
        out.palette = ParsePalette(w, 0);
        if (!out.palette) return Failure("--palette is race or menu, not '" + Option(w, "--palette") + "'");
    }
    out.dataPath = Option(w, "--data", DefaultPaletteFile());
    return out;
}

Result<Palette256> LoadGamePalette(const std::string& dataPath, int n) {
    const PaletteFileResult pal = ReadPaletteData(dataPath);
    if (!pal) return Failure(pal.error());
    return pal->palette(n);
}

int RunPictureCommand(const std::vector<std::string>& args) {
    // Map receives the whole list, the word "map" included.
    if (!args.empty() && args[0] == "map") return Map(args);
    return Usage(args.empty() ? "a command is missing" : "unknown command '" + args[0] + "'");
}

}  // namespace pw
