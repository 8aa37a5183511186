/*
 * A one-line progress display on a stream, normally stderr, that writes only when the formatted
 * line differs from the last one written. draw records the bar that last wrote in a file-level
 * pointer, and finish and the destructor clear it, so EndProgressLine can wipe whichever bar is
 * still up before a message. finish also disables the bar; restart enables it again only if it was
 * wanted at construction.
 */
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace pw {
namespace {
// Only one bar is tracked: each draw that writes sets it, and finish and the destructor clear it.
ProgressBar* gShown = nullptr;  // the bar whose line is on the terminal

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// Its width in columns, 80 when it cannot be told.
int StderrColumns() {
    winsize ws{};
    // A failed ioctl or a reported width of 0 falls back to 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}
}  // namespace

void EndProgressLine() {
    if (gShown) gShown->finish();
}

ProgressBar::ProgressBar(std::string label, std::uint64_t total)
    : ProgressBar(std::move(label), total, std::cerr, StderrIsTerminal(), StderrIsTerminal() ? StderrColumns() : 80) {}

ProgressBar::ProgressBar(std::string label, std::uint64_t total, std::ostream& out, bool enabled, int columns)
    : label_(std::move(label)), total_(total), out_(&out), enabled_(enabled), wanted_(enabled),
      columns_(std::max(columns, 20)) {
    draw();
}

ProgressBar::~ProgressBar() {
    finish();
    if (gShown == this) gShown = nullptr;
}

void ProgressBar::update(std::uint64_t done) {
    // Progress past the total is clamped, so update(25) on a total of 20 shows 20/20 and a full
    // bar.
    done_ = std::min(done, total_);
    draw();
}

void ProgressBar::restart(std::string label, std::uint64_t total) {
    enabled_ = wanted_;  // drawn again after a message cleared the line
    label_ = std::move(label);
    total_ = total;
    done_ = 0;
    draw();
}

void ProgressBar::finish() {
    if (!enabled_) return;
    if (!last_.empty()) *out_ << "\r\033[K" << std::flush;
    last_.clear();
    enabled_ = false;
    if (gShown == this) gShown = nullptr;
}

void ProgressBar::draw() {
    if (!enabled_) return;
    // "Label [#######.......]  45% 9/20", as wide as the terminal allows (one column spare, so
    // the cursor never wraps to a new line).
    const std::string count = std::to_string(done_) + "/" + std::to_string(total_);
    // A total of 0 shows 100% instead of dividing by zero.
    const int percent = total_ ? static_cast<int>(done_ * 100 / total_) : 100;
    std::string pct = std::to_string(percent) + "%";
    // Right-aligned in four columns: "45%" becomes " 45%".
    pct.insert(0, 4 - std::min<std::size_t>(pct.size(), 4), ' ');
    // Everything but the bar: label "Export" (6), " [" and "]" (3), " 45%" (4), a space, "9/20"
    // (4) and a space make 19, so at 80 columns the bar would get 80 - 1 - 19 = 60, clamped to 50.
    const int fixed = static_cast<int>(label_.size() + 3 + pct.size() + 1 + count.size()) + 1;
    const int barWidth = std::clamp(columns_ - 1 - fixed, 0, 50);
    std::string line = label_;
    if (barWidth >= 5) {
        // 9 of 20 on a 50-wide bar fills 9 * 50 / 20 = 22 columns.
        const int filled = total_ ? static_cast<int>(done_ * static_cast<std::uint64_t>(barWidth) / total_) : barWidth;
        line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]";
    }
    line += " " + pct + " " + count;
    // A long label can still overflow, so the line is cut to keep the spare column.
    if (static_cast<int>(line.size()) > columns_ - 1) line.resize(static_cast<std::size_t>(columns_ - 1));
    if (line == last_) return;
    *out_ << '\r' << line << "\033[K" << std::flush;
    last_ = line;
    gShown = this;
}

}  // namespace pw
