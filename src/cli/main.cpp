// pitwright-cli: batch work on game files without the windows.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/pix_commands.h"
#include "cli/fli_commands.h"
#include "cli/wav_commands.h"
#include "cli/picture_commands.h"
#include "imaging/palette_sources.h"
#include "pix/demo_pix.h"
#include "fli/demo_fli.h"
#include "shell/demo_sound.h"
#include "base/file_io.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: pitwright-cli palettes build --race SRC --menu SRC -o FILE\n"
    "       pitwright-cli make-demo DIR\n"
    "       pitwright-cli pix info FILE [--json]\n"
    "       pitwright-cli pix bmp FILE FRAME OUT.bmp [--palette race|menu] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli pix flip FILE FRAME h|v -o OUT\n"
    "       pitwright-cli pix erase FILE FRAME -o OUT\n"
    "       pitwright-cli pix export FILE DIR [--palette race|menu] [--frame N] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli pix import FILE FRAME PICTURE -o OUT [--dither none|diffuse|ordered] [--palette race|menu]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli info FILE [--json]\n"
    "       pitwright-cli fli frames FILE OUT.raw\n"
    "       pitwright-cli fli bmp FILE FRAME OUT.bmp [--palette menu|race|file] [--data FILE]\n"
    "       pitwright-cli fli export FILE DIR [--palette menu|race] [--data FILE] [--format bmp|png]\n"
    "       pitwright-cli fli import FILE PICTURE -o OUT [--frame N] [--dither none|diffuse|ordered] [--palette menu|race]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli build OUT.fli PICTURE... [--speed MS] [--palette first|menu|race|optimal]\n"
    "                     [--dither none|diffuse|ordered] [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli delete FILE N -o OUT\n"
    "       pitwright-cli fli insert FILE N PICTURE -o OUT [--dither none|diffuse|ordered] [--palette menu|race]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli fli move FILE FROM TO -o OUT\n"
    "       pitwright-cli fli speed FILE MS -o OUT\n"
    "       pitwright-cli picture map IN OUT.png|OUT.bmp [--palette race|menu] [--dither none|diffuse|ordered]\n"
    "                     [--avoid LIST] [--transparent N] [--data FILE]\n"
    "       pitwright-cli wav info FILE\n"
    "       pitwright-cli wav convert IN OUT.wav (--like GAME_WAV | --rate R --channels C --bits 8|16)\n"
    "       pitwright-cli wav replace GAME_WAV USER_SOUND [--backup] [--convert]\n"
    "       pitwright-cli wav restore BAK\n"
    "       pitwright-cli wav export GAME_WAV DIR\n";

int usage() {
    std::cerr << kUsage;
    return 2;
}

// --help, for the whole program or for the command words before it ("pix", "pix export"): the
// usage lines that start with those words.
int help(const std::vector<std::string>& words) {
    std::string prefix = "pitwright-cli";
    for (const std::string& w : words) prefix += " " + w;
    std::string lines;
    std::istringstream all(kUsage);
    bool lastMatched = false;  // a line without the program's name continues the one before
    for (std::string line; std::getline(all, line);) {
        const std::size_t at = line.find("pitwright-cli");
        if (at == std::string::npos) {
            if (lastMatched) lines += line + "\n";
            continue;
        }
        const std::string cmdLine = line.substr(at);
        lastMatched = cmdLine.compare(0, prefix.size(), prefix) == 0 &&
                      (cmdLine.size() == prefix.size() || cmdLine[prefix.size()] == ' ');
        if (lastMatched) lines += (lines.empty() ? "usage: " : "       ") + cmdLine + "\n";
    }
    if (lines.empty()) return usage();
    std::cout << lines;
    if (words.empty())
        std::cout << "\nBatch work on Roadwrath's PIX pixelmaps, FLI animations and WAV sounds.\n"
                     "COMMAND --help shows one command's usage; --version shows the version.\n"
                     "Exit status: 0 done, 1 bad input (one line on stderr), 2 bad usage.\n";
    return 0;
}

int palettesBuild(const std::vector<std::string>& a) {
    std::string race, menu, out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto value = [&](std::string& into) {
            if (i + 1 >= a.size()) return false;
            into = a[++i];
            return true;
        };
        if (a[i] == "--race" ? !value(race) : a[i] == "--menu" ? !value(menu) : a[i] == "-o" ? !value(out) : true)
            return usage();
    }
    if (race.empty() || menu.empty() || out.empty()) return usage();
    if (pw::NamesSameFile(out, race) || pw::NamesSameFile(out, menu)) {
        std::cerr << "pitwright-cli: " << out << " is one of the command's inputs; choose another output.\n";
        return 1;
    }
    const pw::PaletteSourceResult r = pw::ReadPaletteSource(race);
    if (!r.ok()) {
        std::cerr << "pitwright-cli: " << r.error << "\n";
        return 1;
    }
    const pw::PaletteSourceResult m = pw::ReadPaletteSource(menu);
    if (!m.ok()) {
        std::cerr << "pitwright-cli: " << m.error << "\n";
        return 1;
    }
    if (std::string err = pw::WriteFileAtomic(out, pw::MakePaletteFile(r.colours, m.colours)); !err.empty()) {
        std::cerr << "pitwright-cli: " << err << "\n";
        return 1;
    }
    return 0;
}

int makeDemo(const std::vector<std::string>& a) {
    if (a.size() != 1) return usage();
    const fs::path root(a[0]);
    std::error_code ec;
    for (const char* sub : {"data/pixelmap", "data/anim", "data/sound"}) {
        fs::create_directories(root / sub, ec);
        if (ec) {
            std::cerr << "pitwright-cli: cannot create " << (root / sub).string() << ": " << ec.message() << "\n";
            return 1;
        }
    }
    std::string err = pw::WriteDemoSounds((root / "data/sound").string());
    if (err.empty()) err = pw::WriteDemoPixFiles((root / "data/pixelmap").string());
    if (err.empty()) err = pw::WriteDemoFliFiles((root / "data/anim").string());
    if (!err.empty()) {
        std::cerr << "pitwright-cli: " << err << "\n";
        return 1;
    }
    return 0;
}

int palettes(const std::vector<std::string>& a) {
    if (a.empty() || a[0] != "build") return usage();
    return palettesBuild({a.begin() + 1, a.end()});
}

// The commands by their first word; each takes the words after it.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};
const Command kCommands[] = {
    {"palettes", palettes},
    {"make-demo", makeDemo},
    {"pix", pw::RunPixCommand},
    {"fli", pw::RunFliCommand},
    {"wav", pw::RunWavCommand},
    {"picture", pw::RunPictureCommand},
};

}  // namespace

int main(int argc, char** argv) {
    // An interrupted save leaves no temporary file behind.
    pw::RemoveTempFilesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string cmd = args[0];
    if (cmd == "--version") {
        std::cout << "pitwright-cli " << PITWRIGHT_VERSION << "\n";
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--help" || args[i] == "-h") return help({args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i)});
    for (const Command& c : kCommands)
        if (cmd == c.name) return c.run({args.begin() + 1, args.end()});
    return usage();
}
