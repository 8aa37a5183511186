#pragma once
#include <cstddef>
#include <string>

namespace pw {

// Names of files: joining and splitting paths, extensions and backup names, and names matched
// without regard to case. One rule each, for every caller.

// A directory and a file name joined with one separator.
std::string PaneJoin(const std::string& dir, const std::string& name);

// The directory that holds a file path ("/" for a file in the root, "." for a bare name).
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// Where the extension of the path's file name begins: the name's last dot, when something other
// than dots comes before it (".profile" and "..x" have none); npos when the name has no extension.
// Dots in directory names never count.
std::size_t ExtensionDot(const std::string& path);

// `path` with its file name's extension replaced by `ext`, or "." + ext appended when the name has
// none; the result always lies in the path's own directory.
std::string WithExtension(const std::string& path, const std::string& ext);

// The backup name of a path: "CARS.PIX" -> "CARS.bak", "a.flic" -> "a.bak", "CARS" -> "CARS.bak".
std::string BackupName(const std::string& path);

// Whether two names are the same without regard to (ASCII) case.
bool EqualsNoCase(const std::string& a, const std::string& b);
// Whether `s` ends with `tail` without regard to (ASCII) case.
bool EndsWithNoCase(const std::string& s, const std::string& tail);

// The entry of `dir` called `name` without regard to case: the exact name when it is there, else
// the first of the names that match in byte order ("CRASH.WAV" before "crash.wav"); empty when
// there is none. Game trees are often upper case, and a second "crash.wav" beside "CRASH.WAV"
// would never be seen by the game. FindFileNoCase takes anything but a directory (a link by what
// it leads to, a link to nothing as a file); FindDirectoryNoCase only directories.
std::string FindFileNoCase(const std::string& dir, const std::string& name);
std::string FindDirectoryNoCase(const std::string& dir, const std::string& name);

}  // namespace pw
