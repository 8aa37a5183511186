#include "cli/cli_words.h"

#include <filesystem>
#include <iostream>

#include "base/file_io.h"
#include "imaging/bmp.h"
#include "shell/palette_file.h"

namespace pw {

Words SplitWords(const std::vector<std::string>& args, std::size_t from, const std::set<std::string>& known) {
    Words w;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (!known.count(a)) {
                w.error = "unknown option " + a;
                return w;
            }
            if (i + 1 >= args.size()) {
                w.error = a + " needs a value";
                return w;
            }
            w.options[a] = args[++i];
        } else {
            w.positional.push_back(a);
        }
    }
    return w;
}

std::string Option(const Words& w, const std::string& name, const std::string& fallback) {
    const auto it = w.options.find(name);
    return it != w.options.end() ? it->second : fallback;
}

std::unique_ptr<SaveLock> LockWhenEditingInPlace(const std::string& input, const std::string& output) {
    if (!NamesSameFile(input, output)) return nullptr;
    return std::make_unique<SaveLock>(output);
}

bool ParseNumber(const std::string& s, int& k) {
    if (s.empty() || s.size() > 9) return false;
    k = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        k = k * 10 + (c - '0');
    }
    return true;
}

int Fail(const std::string& why) {
    std::cerr << "pitwright-cli: " << why << "\n";
    return 1;
}

int UsageError(const std::string& who, const std::string& why, const char* usage) {
    std::cerr << who << ": " << why << "\n" << usage;
    return 2;
}

int ParsePalette(const Words& w, int fallback) {
    const std::string p = Option(w, "--palette");
    if (p.empty()) return fallback;
    return p == "race" ? kRacePalette : p == "menu" ? kMenuPalette : 0;
}

std::string DefaultPaletteFile() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "pitwr.dat";
    return (exe.parent_path() / "pitwr.dat").string();
}

int LoadHeaderBlock(const std::string& path, int n, Bytes& bmp) {
    const PaletteFileResult pal = ReadPaletteData(path);
    if (pal.status == PaletteFileStatus::Missing) return Fail("cannot read the palette file " + path);
    if (pal.status != PaletteFileStatus::Ok)
        return Fail(path + " is not a palette file: it must be " + std::to_string(kPaletteDataSize) + " bytes");
    CopyBmpHeader(bmp, pal.data, n);
    return 0;
}

std::string NoSuchFrame(const std::string& path, int count, const std::string& frameWord) {
    return path + " has " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") + "; there is no frame " +
           frameWord + ".";
}

int CheckFrame(const std::string& path, int k, int count) {
    if (k >= 1 && k <= count) return 0;
    return Fail(NoSuchFrame(path, count, std::to_string(k)));
}

}  // namespace pw
