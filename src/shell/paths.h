#pragma once
#include <cstddef>
#include <string>

namespace pw {

// The root that stands for "no directory chosen yet" in the settings.
std::string DefaultRootPath();

// A directory and a file name joined with one separator.
std::string PaneJoin(const std::string& dir, const std::string& name);

// Where the extension of the path's file name begins: the name's last dot, when something other
// than dots comes before it (".profile" and "..x" have none); npos when the name has no extension.
// Dots in directory names never count.
std::size_t ExtensionDot(const std::string& path);

// `path` with its file name's extension replaced by `ext`, or "." + ext appended when the name has
// none; the result always lies in the path's own directory.
std::string WithExtension(const std::string& path, const std::string& ext);

// The backup name of a path: "CARS.PIX" -> "CARS.bak", "a.flic" -> "a.bak", "CARS" -> "CARS.bak".
std::string BackupName(const std::string& path);

// GamePath joined with a relative path such as "data/pixelmap". Each component is matched without
// regard to case when the exact name does not exist, since game trees are often upper case.
std::string GameSubdir(const std::string& gamePath, const std::string& relative);

// True when `path` names an existing directory; texts with control characters never do.
bool IsExistingDirectory(const std::string& path);

// The directory that holds a file path ("/" for a file in the root).
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace pw
