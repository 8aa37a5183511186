#include "base/file_names.h"

namespace pw {

std::size_t ExtensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return std::string::npos;
    // A name of dots before its last dot is a hidden name, not a stem with an extension.
    const std::size_t stem = path.find_first_not_of('.', nameStart);
    return stem < dot ? dot : std::string::npos;
}

std::string WithExtension(const std::string& path, const std::string& ext) {
    const std::size_t dot = ExtensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + ext;
}

std::string BackupName(const std::string& path) { return WithExtension(path, "bak"); }

}  // namespace pw
