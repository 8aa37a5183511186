#pragma once
#include <cstddef>
#include <string>

#include "base/file_names.h"  // ExtensionDot, WithExtension, BackupName

namespace pw {

// The root that stands for "no directory chosen yet" in the settings.
std::string DefaultRootPath();

// A directory and a file name joined with one separator.
std::string PaneJoin(const std::string& dir, const std::string& name);

// GamePath joined with a relative path such as "data/pixelmap". Each component is matched without
// regard to case when the exact name does not exist, since game trees are often upper case.
std::string GameSubdir(const std::string& gamePath, const std::string& relative);

// True when `path` names an existing directory; texts with control characters never do.
bool IsExistingDirectory(const std::string& path);

// The directory that holds a file path ("/" for a file in the root).
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace pw
