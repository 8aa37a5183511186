#include "cli/cli_words.h"

#include "base/file_io.h"

namespace pw {

Words SplitWords(const std::vector<std::string>& args, std::size_t from, const std::set<std::string>& known) {
    Words w;
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (!known.count(a)) {
                w.error = "unknown option " + a;
                return w;
            }
            if (i + 1 >= args.size()) {
                w.error = a + " needs a value";
                return w;
            }
            w.options[a] = args[++i];
        } else {
            w.positional.push_back(a);
        }
    }
    return w;
}

std::string Option(const Words& w, const std::string& name, const std::string& fallback) {
    const auto it = w.options.find(name);
    return it != w.options.end() ? it->second : fallback;
}

std::unique_ptr<SaveLock> LockWhenEditingInPlace(const std::string& input, const std::string& output) {
    if (!NamesSameFile(input, output)) return nullptr;
    return std::make_unique<SaveLock>(output);
}

bool ParseNumber(const std::string& s, int& k) {
    if (s.empty() || s.size() > 9) return false;
    k = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        k = k * 10 + (c - '0');
    }
    return true;
}

}  // namespace pw
