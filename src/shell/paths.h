#pragma once
#include <string>

#include "base/file_names.h"  // PaneJoin, DirectoryOf, FileNameOf, ExtensionDot, WithExtension, BackupName

namespace pw {

// The root that stands for "no directory chosen yet" in the settings.
std::string DefaultRootPath();

// GamePath joined with a relative path such as "data/pixelmap". Each component is matched without
// regard to case when the exact name does not exist (FindDirectoryNoCase), since game trees are
// often upper case.
std::string GameSubdir(const std::string& gamePath, const std::string& relative);

// True when `path` names an existing directory; texts with control characters never do.
bool IsExistingDirectory(const std::string& path);

}  // namespace pw
