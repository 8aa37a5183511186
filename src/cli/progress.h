#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace pw {

// A one-line progress bar for long commands, drawn on stderr only when stderr is a terminal, so
// pipes, files and scripts see nothing extra. It redraws only when what it shows changes, and
// clears its line when the work ends (or when it goes out of scope).
class ProgressBar {
public:
    // On stderr, when it is a terminal.
    ProgressBar(std::string label, std::uint64_t total);
    // On `out` when `enabled`, `columns` wide.
    ProgressBar(std::string label, std::uint64_t total, std::ostream& out, bool enabled, int columns = 80);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::uint64_t done);
    // A new amount of work, for work whose size is known only on the way (a second stage); draws
    // again also after finish().
    void restart(std::string label, std::uint64_t total);
    // Clears the line; later updates draw nothing.
    void finish();

private:
    void draw();

    std::string label_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::ostream* out_ = nullptr;
    bool enabled_ = false;
    bool wanted_ = false;  // drawn at all (a terminal)
    int columns_ = 80;
    std::string last_;  // the line drawn last
};

// Clears the line of the progress bar drawn last, if it is still up, so that a message written
// to stderr now starts on a line of its own. The commands' error reports call it.
void EndProgressLine();

}  // namespace pw
