#pragma once
#include <cstddef>
#include <string>

namespace pw {

// Where the extension of the path's file name begins: the name's last dot, when something other
// than dots comes before it (".profile" and "..x" have none); npos when the name has no extension.
// Dots in directory names never count.
std::size_t ExtensionDot(const std::string& path);

// `path` with its file name's extension replaced by `ext`, or "." + ext appended when the name has
// none; the result always lies in the path's own directory.
std::string WithExtension(const std::string& path, const std::string& ext);

// The backup name of a path: "CARS.PIX" -> "CARS.bak", "a.flic" -> "a.bak", "CARS" -> "CARS.bak".
std::string BackupName(const std::string& path);

}  // namespace pw
