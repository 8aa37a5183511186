#include "cli/wav_commands.h"

#include "cli/cli_words.h"

#include <cctype>
#include <filesystem>
#include <iostream>

#include "shell/paths.h"
#include "sound/sound_files.h"

namespace fs = std::filesystem;

namespace pw {
namespace {

const char* kWavUsage =
    "usage: pitwright-cli wav replace GAME_WAV USER_WAV [--backup]\n"
    "       pitwright-cli wav restore BAK\n"
    "       pitwright-cli wav export GAME_WAV DIR\n";

int Usage(const std::string& why) { return UsageError("pitwright-cli wav", why, kWavUsage); }

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

int Replace(const std::vector<std::string>& a) {
    std::vector<std::string> pos;
    bool backup = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--backup") backup = true;
        else if (a[i].size() > 1 && a[i][0] == '-') return Usage("unknown option " + a[i]);
        else pos.push_back(a[i]);
    }
    if (pos.size() != 2) return Usage("replace needs GAME_WAV and USER_WAV");
    // The game sound as the window would see it: the existing file under any case.
    std::string game = FindFileNoCase(DirectoryOf(pos[0]), FileNameOf(pos[0]));
    if (game.empty() || !IsFile(game)) return Fail("no game sound " + pos[0]);
    if (!IsFile(pos[1])) return Fail("no sound " + pos[1]);
    const ReplaceOutcome out = ReplaceGameSound(game, pos[1], backup);
    if (!out.ok()) return Fail(out.error);
    if (out.backupMade) std::cout << "backed up " << game << " to " << out.backupPath << "\n";
    if (out.backupKept) std::cout << "kept the existing backup " << out.backupPath << "\n";
    std::cout << "replaced " << game << "\n";
    return 0;
}

int Restore(const std::vector<std::string>& a) {
    if (a.size() != 2) return Usage("restore needs BAK");
    const std::string& bak = a[1];
    // Only a ".bak" names a sound to restore; anything else would be copied onto itself.
    if (!EndsWithNoCase(bak, ".bak")) return Fail(bak + " is no backup (its name does not end in .bak)");
    if (!IsFile(bak)) return Fail("no backup " + bak);
    std::string target;
    if (std::string err = RestoreSoundBackup(bak, &target); !err.empty()) return Fail(err);
    std::cout << "restored " << target << "\n";
    return 0;
}

int Export(const std::vector<std::string>& a) {
    if (a.size() != 3) return Usage("export needs GAME_WAV and DIR");
    if (!IsFile(a[1])) return Fail("no game sound " + a[1]);
    if (!IsExistingDirectory(a[2])) return Fail("no directory " + a[2]);
    std::string target;
    if (std::string err = ExportGameSound(a[1], a[2], &target); !err.empty()) return Fail(err);
    std::cout << "exported " << target << "\n";
    return 0;
}

}  // namespace

int RunWavCommand(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("a command is missing");
    if (args[0] == "replace") return Replace(args);
    if (args[0] == "restore") return Restore(args);
    if (args[0] == "export") return Export(args);
    return Usage("unknown command " + args[0]);
}

}  // namespace pw
