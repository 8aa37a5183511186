#pragma once
#include <string>

#include "base/bytes.h"
#include "base/result.h"

namespace pw {

// The sound replacer's file work: whole-file copies between the game's sound directory, its ".bak"
// backups and the user's directory. The window and `pitwright-cli wav` share these, so both follow
// the same rules. Every copy is atomic (temporary file beside the target, then a rename).

// `path` with its file name's extension swapped for `ext` (see WithExtension), then matched without
// regard to case in its directory (FindFileNoCase): an existing file of that name under any case,
// else the built name.
std::string SwapExtensionNoCase(const std::string& path, const std::string& ext);

// Where the backup of a game sound lives: "HORN.WAV" -> an existing "horn.BAK" if there is one,
// else "HORN.bak"; a sound without an extension, "HORN", -> "HORN.bak".
inline std::string SoundBackupPath(const std::string& gameSound) { return SwapExtensionNoCase(gameSound, "bak"); }
// Where a backup is restored to: "CRASH.bak" -> the existing "CRASH.WAV"; else the existing sound
// without an extension, "CRASH", whose backup it is; else "CRASH.wav".
std::string SoundRestoreTarget(const std::string& backup);

// A game sound that now holds the user's sound.
struct Replaced {
    std::string backupPath;   // the backup asked for (empty without one)
    bool backupMade = false;  // the game sound was kept as backupPath
    bool backupKept = false;  // backupPath already held a backup, which was left alone
};
// The game sound replaced, or why it was left as it was: one plain sentence, of the kind
// ErrorCode::Convertible when the sound was refused as it is but a conversion to the game sound's
// format takes it.
using ReplaceOutcome = Result<Replaced>;

// Puts a copy of `userSound` in the place of `gameSound`. With `backup`, the game sound is kept as
// its backup unless one exists already: an existing backup holds the game's own sound, and a second
// replacement must not overwrite it with the first user sound. When the backup cannot be made, the
// game sound is left as it is. Only a sound the game plays is copied as it is (SoundToCopy); any
// other is refused, Convertible when ReplaceGameSoundConverted takes it.
ReplaceOutcome ReplaceGameSound(const std::string& gameSound, const std::string& userSound, bool backup);

// The bytes of `userSound` when it can be copied over a game sound as it is: a whole RIFF/WAVE
// file of PCM samples. Anything else is refused with its kind named ("x.wav is an AIFF sound ...",
// "... a PNG picture ..."), of the kind Convertible when a conversion takes it (another sound
// kind, a WAV of float or compressed samples).
Result<Bytes> SoundToCopy(const std::string& userSound);

// Puts `userSound`, of any kind ConvertSound reads, in the place of `gameSound` as a WAV of the game
// sound's shape (rate, channels, sample size), with the same backup rules as ReplaceGameSound. A
// sound that cannot be read or converted changes nothing. `gainDb` (when given) receives how far the
// sound was scaled down so that it does not clip (0 when it was not).
ReplaceOutcome ReplaceGameSoundConverted(const std::string& gameSound, const std::string& userSound, bool backup,
                                         double* gainDb = nullptr);

// Copies a backup back over its sound (see SoundRestoreTarget). The backup stays. `target` receives
// the file written.
Result<void> RestoreSoundBackup(const std::string& backup, std::string* target = nullptr);

// Copies a game sound into `dir` under its own name, over a file of that name under any case.
Result<void> ExportGameSound(const std::string& gameSound, const std::string& dir, std::string* target = nullptr);

}  // namespace pw
