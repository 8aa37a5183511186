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

const char* kPictureUsage =
    "usage: pitwright-cli picture map IN OUT.png|OUT.bmp [--palette race|menu] [--dither none|diffuse|ordered]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n";

int Usage(const std::string& why) {
    std::cerr << "pitwright-cli picture: " << why << "\n" << kPictureUsage;
    return 2;
}

int Fail(const std::string& why) {
    std::cerr << "pitwright-cli: " << why << "\n";
    return 1;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The picture IN mapped to a game palette, written as an 8-bit indexed PNG or BMP.
int Map(const std::vector<std::string>& args) {
    std::set<std::string> known = kColourOptions;
    const Words w = SplitWords(args, 1, known);
    if (!w.error.empty()) return Usage(w.error);
    if (w.positional.size() != 2) return Usage("map takes IN and OUT");
    ColourWords colour;
    if (std::string why = ParseColourWords(w, kRacePalette, true, colour); !why.empty()) return Usage(why);
    const std::string& in = w.positional[0];
    const std::string& out = w.positional[1];
    const std::string ext = Lower(fs::path(out).extension().string());
    if (ext != ".png" && ext != ".bmp") return Usage("OUT must end in .png or .bmp, not '" + out + "'");
    if (NamesSameFile(out, in) || NamesSameFile(out, colour.dataPath))
        return Fail(out + " is one of the command's inputs; choose another output.");

    Palette256 palette{};
    if (std::string why = LoadGamePalette(colour.dataPath, colour.palette, palette); !why.empty()) return Fail(why);
    const PictureResult read = ReadPictureFile(in);
    if (!read.ok()) return Fail(read.error);
    const Picture& p = read.picture;
    MapOptions options = colour.import.mapOptions();
    const MapResult mapped = MapPicture(p, palette, options);
    if (!mapped.ok()) return Fail(in + ": " + mapped.error);

    Bytes file;
    if (ext == ".png") {
        if (std::string err = EncodeIndexedPng(p.width, p.height, mapped.frames[0].data(), static_cast<std::size_t>(p.width), palette, file);
            !err.empty())
            return Fail(out + ": " + err);
    } else {
        const auto block = MakeBmpHeaderBlock(palette);
        file.assign(block.begin(), block.end());
        BuildBmpImage(file, p.width, p.height, mapped.frames[0].data());
    }
    if (std::string err = WriteFileAtomic(out, file); !err.empty()) return Fail(err);
    if (p.frames.size() > 1)
        std::cerr << "pitwright-cli: warning: " << in << " is an animation of " << p.frames.size()
                  << " frames; its first frame was written.\n";
    return 0;
}

}  // namespace

std::string DefaultPaletteFilePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "pitwr.dat";
    return (exe.parent_path() / "pitwr.dat").string();
}

std::string ParseColourWords(const Words& w, int defaultPalette, bool readPalette, ColourWords& out) {
    out = {};
    if (const std::string d = Option(w, "--dither"); !d.empty() || w.options.count("--dither")) {
        out.import.dither = ParseDither(d);
        if (!out.import.dither) return "--dither is none, diffuse or ordered, not '" + d + "'";
    }
    if (w.options.count("--avoid"))
        if (std::string why = ParseIndexList(Option(w, "--avoid"), out.import.avoid); !why.empty()) return "--avoid: " + why;
    if (w.options.count("--transparent")) {
        int t = 0;
        if (!ParseNumber(Option(w, "--transparent"), t) || t > 255)
            return "--transparent takes an index from 0 to 255, not '" + Option(w, "--transparent") + "'";
        out.import.transparentIndex = t;
    }
    out.palette = defaultPalette;
    if (readPalette && w.options.count("--palette")) {
        const std::string p = Option(w, "--palette");
        if (p == "race") out.palette = kRacePalette;
        else if (p == "menu") out.palette = kMenuPalette;
        else return "--palette is race or menu, not '" + p + "'";
    }
    out.dataPath = Option(w, "--data", DefaultPaletteFilePath());
    return {};
}

std::string LoadGamePalette(const std::string& dataPath, int n, Palette256& out) {
    const PaletteFileResult pal = ReadPaletteData(dataPath);
    if (pal.status == PaletteFileStatus::Missing) return "cannot read the palette file " + dataPath;
    if (pal.status != PaletteFileStatus::Ok)
        return dataPath + " is not a palette file: it must be " + std::to_string(kPaletteDataSize) + " bytes";
    out = pal.data.palette(n);
    return {};
}

int RunPictureCommand(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "map") return Map(args);
    return Usage(args.empty() ? "a command is missing" : "unknown command '" + args[0] + "'");
}

}  // namespace pw
