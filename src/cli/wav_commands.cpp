/*
 * Runs the `wav` subcommands info, convert, replace, restore and export. Each handler receives the
 * whole argument list with its command word at index 0, parses from index 1 and checks its paths.
 * It then hands the work to the sound layer and reports what it did on stdout. Bad usage returns
 * through Usage with the wav usage lines and bad input through Fail. replace and convert --like
 * first look for the game sound under any letter case and fall back to the name as typed.
 */
#include "cli/wav_commands.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "base/file_io.h"
#include "cli/cli_words.h"
#include "shell/paths.h"
#include "sound/sound_convert.h"
#include "sound/sound_files.h"

namespace fs = std::filesystem;

namespace pw {
namespace {

std::string WavUsage() { return UsageLines({"wav"}); }

int Usage(const std::string& why) { return UsageError("pitwright-cli wav", why, WavUsage()); }

// 0 when `path` is a file that can be read; else the exit status after saying why: that there is
// no such `what`, or what the file layer finds it to be ("... is a directory", "... is not a
// regular file").
int CheckFile(const std::string& path, const std::string& what) {
    std::error_code ec;
    // A path that is absent even as a link gets the "no WHAT" message; a dangling link or anything
    // else is left to ReadFileHead(path, 0), whose error text says what the path is.
    if (!fs::exists(fs::symlink_status(path, ec))) return Fail("no " + what + " " + path);
    if (const ReadResult head = ReadFileHead(path, 0); !head) return Fail(head.error());
    return 0;
}

// The positionals of a command that takes no options but `flags`, each taken out into `found`
// (in the order given); `--` ends the options.
Result<std::vector<std::string>> Positionals(std::vector<std::string> args, const std::vector<std::string>& flags = {},
                                             std::vector<bool>* found = nullptr) {
    // Flags are taken out before SplitWords sees the words, and `found` gets one entry per flag in
    // the order of `flags`, so a caller can index it by position.
    for (const std::string& flag : flags) {
        const bool here = TakeFlag(args, 1, flag);
        if (found) found->push_back(here);
    }
    // With an empty option set, any other option word is refused here.
    Result<Words> split = SplitWords(args, 1, {});
    if (!split) return Failure(split.error());
    return std::move(split.value().positional);
}

std::string Shape(const SoundTarget& t) {
    // For example 16 bits, 1 channel and 22050 Hz give "16-bit mono 22050 Hz"; 3 channels give
    // "3-channel".
    return std::to_string(t.bits) + "-bit " + (t.isFloat ? "float " : "") +
           (t.channels == 1 ? std::string("mono") : t.channels == 2 ? std::string("stereo")
                                                                     : std::to_string(t.channels) + "-channel") +
           " " + std::to_string(t.rate) + " Hz";
}

std::string Scaled(double gainDb) { return "scaled down by " + ScaledDownBy(gainDb) + " so that it does not clip"; }

// FORMAT BITS CHANNELS RATE FRAMES SECONDS PEAK_DBFS
int Info(const std::vector<std::string>& args) {
    // info takes no options.
    const auto a = Positionals(args);
    if (!a) return Usage(a.error());
    if (a->size() != 1) return Usage("info needs FILE");
    const std::string& file = a.value()[0];
    const DecodeResult d = DecodeSoundFile(file);
    if (!d.ok()) return Fail(file + " cannot be read: " + d.error() + ".");
    const SoundInfo& i = d->info;
    char peak[32];
    // A silent sound has a peak of minus infinity, printed as "-inf" rather than in printf's own
    // spelling.
    if (std::isinf(i.peakDbfs)) std::snprintf(peak, sizeof peak, "-inf");
    else std::snprintf(peak, sizeof peak, "%.1f", i.peakDbfs);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", i.seconds());
    std::cout << i.kind << " " << i.bits << " " << i.channels << " " << i.rate << " " << i.frames << " " << seconds
              << " " << peak << "\n";
    return 0;
}

int Convert(const std::vector<std::string>& a) {
    const Result<Words> split = SplitWords(a, 1, {"--like", "--rate", "--channels", "--bits"});
    if (!split) return Usage(split.error());
    const Words& w = split.value();
    if (w.positional.size() != 2) return Usage("convert needs IN and OUT.wav");
    const bool like = w.options.count("--like") != 0;
    // Any one of the three counts as the shaped form; all three are then demanded below.
    const bool shaped = w.options.count("--rate") || w.options.count("--channels") || w.options.count("--bits");
    // Exactly one way of naming the target is allowed: both or neither is bad usage.
    if (like == shaped) return Usage("convert needs either --like GAME_WAV or --rate, --channels and --bits");
    const std::string& in = w.positional[0];
    const std::string& out = w.positional[1];
    SoundTarget t;
    if (like) {
        // The game sound as replace finds it: the existing file under any case.
        std::string game = FindFileNoCase(DirectoryOf(Option(w, "--like")), FileNameOf(Option(w, "--like")));
        // With no match the word as typed is used, so the probe below reports why it cannot be
        // read.
        if (game.empty()) game = Option(w, "--like");
        // The game sound is only probed for its format, while the input below is fully decoded.
        const DecodeResult g = ProbeSoundFile(game);
        if (!g.ok()) return Fail(game + " cannot be read: " + g.error() + ".");
        const Result<SoundTarget> matched = TargetOf(g->info);
        if (!matched) return Fail("the format of " + game + " cannot be matched: " + matched.error() + ".");
        t = matched.value();
        // Checked only in this branch, since the game sound is an input only when --like is given.
        if (NamesSameFile(out, game)) return Fail(out + " is one of the command's inputs; choose another output.");
    } else {
        // Each of the three values must parse as a number.
        if (!ParseNumber(Option(w, "--rate"), t.rate) || !ParseNumber(Option(w, "--channels"), t.channels) ||
            !ParseNumber(Option(w, "--bits"), t.bits))
            return Usage("convert needs --rate, --channels and --bits, each a number");
        // Bits are limited to 8 or 16 here; CheckTarget judges the rest of the shape.
        if (t.bits != 8 && t.bits != 16) return Usage("--bits must be 8 or 16");
        if (const auto fits = CheckTarget(t); !fits) return Usage(fits.error());
    }
    if (NamesSameFile(out, in)) return Fail(out + " is one of the command's inputs; choose another output.");
    const DecodeResult src = DecodeSoundFile(in);
    if (!src.ok()) return Fail(in + " cannot be read: " + src.error() + ".");
    // The conversion may lower the level so the result does not clip; c->scaled() says whether it
    // did, and c->gainDb by how much.
    const ConvertResult c = ConvertSound(src, t);
    if (!c.ok()) return Fail(in + " cannot be converted: " + c.error() + ".");
    if (const auto written = WriteFileAtomic(out, c->wav); !written) return Fail(written.error());
    std::cout << "wrote " << out << " (" << Shape(t) << ", " << c->frames << " frames)";
    if (c->scaled()) std::cout << ", " << Scaled(c->gainDb);
    std::cout << "\n";
    return 0;
}

int Replace(const std::vector<std::string>& args) {
    std::vector<bool> flags;
    const auto split = Positionals(args, {"--backup", "--convert"}, &flags);
    if (!split) return Usage(split.error());
    const std::vector<std::string>& pos = split.value();
    // Indexed in the order the flags were passed to Positionals.
    const bool backup = flags[0], convert = flags[1];
    if (pos.size() != 2) return Usage("replace needs GAME_WAV and USER_SOUND");
    // The game sound as the window would see it: the existing file under any case.
    std::string game = FindFileNoCase(DirectoryOf(pos[0]), FileNameOf(pos[0]));
    if (game.empty()) game = pos[0];
    // Both files are checked before anything is replaced, so a missing user sound is reported
    // while the game file is still untouched.
    if (const int bad = CheckFile(game, "game sound")) return bad;
    if (const int bad = CheckFile(pos[1], "sound")) return bad;
    double gainDb = 0;
    const ReplaceOutcome out =
        convert ? ReplaceGameSoundConverted(game, pos[1], backup, &gainDb) : ReplaceGameSound(game, pos[1], backup);
    // The Convertible code marks a sound that the plain replace refused but conversion could fit,
    // so the hint is added only then.
    if (!out.ok()) return Fail(out.error() + (out.code() == ErrorCode::Convertible ? " Add --convert to convert it." : ""));
    if (out->backupMade) std::cout << "backed up " << game << " to " << out->backupPath << "\n";
    if (out->backupKept) std::cout << "kept the existing backup " << out->backupPath << "\n";
    std::cout << (convert ? "replaced " + game + " with " + pos[1] + " converted to its format" : "replaced " + game);
    if (gainDb < 0) std::cout << ", " << Scaled(gainDb);
    std::cout << "\n";
    return 0;
}

int Restore(const std::vector<std::string>& args) {
    const auto a = Positionals(args);
    if (!a) return Usage(a.error());
    if (a->size() != 1) return Usage("restore needs BAK");
    const std::string& bak = a.value()[0];
    // Only a ".bak" names a sound to restore; anything else would be copied onto itself.
    if (!EndsWithNoCase(bak, ".bak")) return Fail(bak + " is no backup (its name does not end in .bak)");
    if (const int bad = CheckFile(bak, "backup")) return bad;
    std::string target;
    // On success `target` holds the path that was restored.
    if (const auto restored = RestoreSoundBackup(bak, &target); !restored) return Fail(restored.error());
    std::cout << "restored " << target << "\n";
    return 0;
}

int Export(const std::vector<std::string>& args) {
    const auto a = Positionals(args);
    if (!a) return Usage(a.error());
    if (a->size() != 2) return Usage("export needs GAME_WAV and DIR");
    const std::string &game = a.value()[0], &dir = a.value()[1];
    if (const int bad = CheckFile(game, "game sound")) return bad;
    // The directory must already exist; it is not created.
    if (!IsExistingDirectory(dir)) return Fail("no directory " + dir);
    std::string target;
    if (const auto exported = ExportGameSound(game, dir, &target); !exported) return Fail(exported.error());
    std::cout << "exported " << target << "\n";
    return 0;
}

}  // namespace

int RunWavCommand(const std::vector<std::string>& args) {
    // Every handler gets the command word too, which is why each one parses from index 1.
    if (args.empty()) return Usage("a command is missing");
    if (args[0] == "info") return Info(args);
    if (args[0] == "convert") return Convert(args);
    if (args[0] == "replace") return Replace(args);
    if (args[0] == "restore") return Restore(args);
    if (args[0] == "export") return Export(args);
    return Usage("unknown command " + args[0]);
}

}  // namespace pw
