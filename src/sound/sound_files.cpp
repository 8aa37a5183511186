#include "sound/sound_files.h"

#include <filesystem>

#include "base/file_io.h"
#include "base/file_names.h"
#include "sound/sound_convert.h"
#include "sound/sound_kind.h"

namespace fs = std::filesystem;

namespace pw {
namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whether the entry at a backup's name can stand for the kept game sound, and why not. Only a
// non-empty regular file other than the sound itself holds a copy; a link counts by what it leads to.
Result<void> KeptBackup(const std::string& backup, const std::string& gameSound) {
    std::error_code ec;
    const fs::file_status st = fs::status(backup, ec);
    if (ec || !fs::exists(st))
        return Failure(fs::is_symlink(fs::symlink_status(backup, ec)) ? "it is a link to nothing" : "it cannot be read");
    if (fs::is_directory(st)) return Failure("it is a directory");
    if (!fs::is_regular_file(st)) return Failure("it is not a regular file");
    if (fs::equivalent(backup, gameSound, ec)) return Failure("it is the game sound itself");
    if (fs::file_size(backup, ec) == 0 || ec) return Failure("it is empty");
    return {};
}

}  // namespace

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

Error Refused(std::string reason, bool convertible = false) {
    return Failure(convertible ? ErrorCode::Convertible : ErrorCode::Failed, std::move(reason));
}

// The backup asked for, as both replacements make it; `done` learns its name and whether an
// existing one is kept.
Result<SaveOptions> BackupOptions(const std::string& gameSound, bool backup, Replaced& done) {
    SaveOptions options;
    if (backup) {
        done.backupPath = SoundBackupPath(gameSound);
        // An existing backup holds the game's own sound (or one the user keeps): never replace it.
        // Something else under its name is no copy at all, and replacing the sound would leave none.
        if (Exists(done.backupPath)) {
            if (const auto kept = KeptBackup(done.backupPath, gameSound); !kept)
                return Refused("The backup " + done.backupPath + " holds no copy of the sound (" + kept.error() +
                               "), so the game sound was left as it was.");
            done.backupKept = true;
        } else {
            options.backupPath = done.backupPath;
        }
    }
    return options;
}

ReplaceOutcome Finish(const SaveOutcome& saved, Replaced done) {
    if (!saved) {
        return Refused(saved.code() == ErrorCode::BackupFailed
                           ? "The backup could not be made (" + saved.error() + "), so the game sound was left as it was."
                           : "The sound could not be replaced (" + saved.error() + ").");
    }
    done.backupMade = saved->backupMade;
    return done;
}

}  // namespace

Result<Bytes> SoundToCopy(const std::string& userSound) {
    const std::string name = FileNameOf(userSound);
    ReadResult r = ReadWholeFile(userSound, kMaxSoundFileBytes);
    if (!r) return Refused(r.error() + ".");
    const Bytes& bytes = r.value();
    if (bytes.empty()) return Refused(name + " is empty.");
    const std::string onlyConverted = ": it can be used only converted to the game sound's format.";
    const SniffedKind kind = SniffKind(bytes.data(), bytes.size());
    if (kind.kind == "wav") {
        bool notPcm = false;
        if (const auto pcm = CheckPcmWav(bytes.data(), bytes.size(), &notPcm); !pcm)
            return notPcm ? Refused(name + " is a WAV sound, but " + pcm.error() + onlyConverted, true)
                          : Refused(name + " cannot be used: " + pcm.error() + ".");
        return std::move(r.value());
    }
    if (!kind.kind.empty()) return Refused(name + " is " + kind.what + ", not a PCM WAV" + onlyConverted, true);
    if (!kind.what.empty())
        return Refused(name + " is " + kind.what + ", not a sound the game can play (only WAV, FLAC, Ogg Vorbis, Opus " +
                       "and MP3 sounds can be used).");
    return Refused(name + " is no sound file that can be used (its kind is not known).");
}

ReplaceOutcome ReplaceGameSound(const std::string& gameSound, const std::string& userSound, bool backup) {
    const auto copy = SoundToCopy(userSound);
    if (!copy) return copy.failure();
    Replaced done;
    const auto options = BackupOptions(gameSound, backup, done);
    if (!options) return options.failure();
    // The bytes checked are the bytes written. The file layer keeps the backup and writes the new
    // sound in one step: when either fails, neither the game sound nor the backup name has changed.
    return Finish(WriteFileAtomic(gameSound, copy.value(), options.value()), done);
}

ReplaceOutcome ReplaceGameSoundConverted(const std::string& gameSound, const std::string& userSound, bool backup,
                                         double* gainDb) {
    if (gainDb) *gainDb = 0;
    const DecodeResult game = ProbeSoundFile(gameSound);
    if (!game.ok()) {
        return Refused("The game sound cannot be read, so its format cannot be matched: " + game.error() + ".");
    }
    const Result<SoundTarget> target = TargetOf(game->info);
    if (!target) return Refused("The game sound's format cannot be matched: " + target.error() + ".");
    const DecodeResult user = DecodeSoundFile(userSound);
    if (!user.ok()) return Refused(FileNameOf(userSound) + " cannot be converted: " + user.error() + ".");
    const ConvertResult conv = ConvertSound(user, target.value());
    if (!conv.ok()) return Refused(FileNameOf(userSound) + " cannot be converted: " + conv.error() + ".");
    if (gainDb) *gainDb = conv->gainDb;
    Replaced done;
    const auto options = BackupOptions(gameSound, backup, done);
    if (!options) return options.failure();
    return Finish(WriteFileAtomic(gameSound, conv->wav, options.value()), done);
}

Result<void> RestoreSoundBackup(const std::string& backup, std::string* target) {
    const std::string to = SoundRestoreTarget(backup);
    if (target) *target = to;
    if (const auto copied = CopyFileAtomic(backup, to); !copied)
        return Failure("The backup could not be restored (" + copied.error() + ").");
    return {};
}

Result<void> ExportGameSound(const std::string& gameSound, const std::string& dir, std::string* target) {
    const std::string name = FileNameOf(gameSound);
    std::string to = FindFileNoCase(dir, name);
    if (to.empty()) to = PaneJoin(dir, name);
    if (target) *target = to;
    if (const auto copied = CopyFileAtomic(gameSound, to); !copied)
        return Failure("The sound could not be exported (" + copied.error() + ").");
    return {};
}

}  // namespace pw
