#include "sound/sound_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/file_io.h"
#include "shell/paths.h"
#include "sound/sound_convert.h"

namespace fs = std::filesystem;

namespace pw {
namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Why the entry at a backup's name cannot stand for the kept game sound; empty when it can. Only a
// non-empty regular file other than the sound itself holds a copy; a link counts by what it leads to.
std::string NotAKeptBackup(const std::string& backup, const std::string& gameSound) {
    std::error_code ec;
    const fs::file_status st = fs::status(backup, ec);
    if (ec || !fs::exists(st)) return fs::is_symlink(fs::symlink_status(backup, ec)) ? "it is a link to nothing" : "it cannot be read";
    if (fs::is_directory(st)) return "it is a directory";
    if (!fs::is_regular_file(st)) return "it is not a regular file";
    if (fs::equivalent(backup, gameSound, ec)) return "it is the game sound itself";
    if (fs::file_size(backup, ec) == 0 || ec) return "it is empty";
    return {};
}

}  // namespace

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
    if (name.empty()) return {};
    const std::string exact = PaneJoin(dir, name);
    if (Exists(exact)) return exact;
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        std::error_code typeEc;
        if (!SameNoCase(n, name) || it->is_directory(typeEc)) continue;
        if (best.empty() || n < best) best = n;
    }
    return best.empty() ? std::string() : PaneJoin(dir, best);
}

std::string SwapExtensionNoCase(const std::string& path, const std::string& ext) {
    const std::string built = WithExtension(path, ext);
    const std::string found = FindFileNoCase(DirectoryOf(built), FileNameOf(built));
    return found.empty() ? built : found;
}

std::string SoundRestoreTarget(const std::string& backup) {
    const std::string wav = SwapExtensionNoCase(backup, "wav");
    if (Exists(wav)) return wav;
    // "HORN" was backed up as "HORN.bak": the name before ".bak" is the sound, when it is there.
    const std::size_t dot = ExtensionDot(backup);
    if (dot != std::string::npos) {
        const std::string bare = backup.substr(0, dot);
        const std::string found = FindFileNoCase(DirectoryOf(bare), FileNameOf(bare));
        std::error_code ec;
        if (!found.empty() && fs::is_regular_file(found, ec)) return found;
    }
    return wav;
}

namespace {

// The backup asked for, as both replacements make it.
SaveOptions BackupOptions(const std::string& gameSound, bool backup, ReplaceOutcome& out) {
    SaveOptions options;
    if (backup) {
        out.backupPath = SoundBackupPath(gameSound);
        // An existing backup holds the game's own sound (or one the user keeps): never replace it.
        // Something else under its name is no copy at all, and replacing the sound would leave none.
        if (Exists(out.backupPath)) {
            if (const std::string why = NotAKeptBackup(out.backupPath, gameSound); !why.empty()) {
                out.error = "The backup " + out.backupPath + " holds no copy of the sound (" + why +
                            "), so the game sound was left as it was.";
                return options;
            }
            out.backupKept = true;
        } else {
            options.backupPath = out.backupPath;
        }
    }
    return options;
}

void Finish(const SaveOutcome& saved, ReplaceOutcome& out) {
    if (saved.failedStep == SaveOutcome::Step::Backup) {
        out.error = "The backup could not be made (" + saved.error + "), so the game sound was left as it was.";
        return;
    }
    if (!saved.ok()) {
        out.error = "The sound could not be replaced (" + saved.error + ").";
        return;
    }
    out.backupMade = saved.backupMade;
    out.replaced = true;
}

}  // namespace

std::string NotWavReason(const std::string& userSound) {
    const std::string kind = OtherSoundKind(userSound);
    if (kind.empty()) return {};
    return FileNameOf(userSound) + " is " + (kind == "FLAC" ? "a " : "an ") + kind +
           " sound, not a WAV: it can be used only converted to the game sound's format.";
}

ReplaceOutcome ReplaceGameSound(const std::string& gameSound, const std::string& userSound, bool backup) {
    ReplaceOutcome out;
    if (std::string why = NotWavReason(userSound); !why.empty()) {
        out.notWav = true;
        out.error = std::move(why);
        return out;
    }
    const SaveOptions options = BackupOptions(gameSound, backup, out);
    if (!out.ok()) return out;
    // The file layer keeps the backup and writes the new sound in one step: when either fails,
    // neither the game sound nor the backup name has changed.
    Finish(CopyFileAtomic(userSound, gameSound, options), out);
    return out;
}

ReplaceOutcome ReplaceGameSoundConverted(const std::string& gameSound, const std::string& userSound, bool backup,
                                         double* gainDb) {
    ReplaceOutcome out;
    if (gainDb) *gainDb = 0;
    const DecodedSound game = ProbeSoundFile(gameSound);
    if (!game.ok()) {
        out.error = "The game sound cannot be read, so its format cannot be matched: " + game.error + ".";
        return out;
    }
    std::string why;
    const SoundTarget target = TargetOf(game.info, &why);
    if (!why.empty()) {
        out.error = "The game sound's format cannot be matched: " + why + ".";
        return out;
    }
    const DecodedSound user = DecodeSoundFile(userSound);
    if (!user.ok()) {
        out.error = FileNameOf(userSound) + " cannot be converted: " + user.error + ".";
        return out;
    }
    const ConvertedSound conv = ConvertSound(user, target);
    if (!conv.ok()) {
        out.error = FileNameOf(userSound) + " cannot be converted: " + conv.error + ".";
        return out;
    }
    if (gainDb) *gainDb = conv.gainDb;
    const SaveOptions options = BackupOptions(gameSound, backup, out);
    if (!out.ok()) return out;
    Finish(WriteFileAtomic(gameSound, conv.wav, options), out);
    return out;
}

std::string RestoreSoundBackup(const std::string& backup, std::string* target) {
    const std::string to = SoundRestoreTarget(backup);
    if (target) *target = to;
    if (std::string err = CopyFileAtomic(backup, to); !err.empty())
        return "The backup could not be restored (" + err + ").";
    return {};
}

std::string ExportGameSound(const std::string& gameSound, const std::string& dir, std::string* target) {
    const std::string name = FileNameOf(gameSound);
    std::string to = FindFileNoCase(dir, name);
    if (to.empty()) to = PaneJoin(dir, name);
    if (target) *target = to;
    if (std::string err = CopyFileAtomic(gameSound, to); !err.empty())
        return "The sound could not be exported (" + err + ").";
    return {};
}

}  // namespace pw
