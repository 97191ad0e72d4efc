#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>

#include "job/Paths.h"

namespace lexaro {

namespace {

// Erases from the cursor to the end of the line: a shorter text leaves no
// tail of the longer one before it.
constexpr const char kEraseToEnd[] = "\x1b[K";

}  // namespace

ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && isatty(STDERR_FILENO) == 1) {}

std::string ProgressLine::text(const std::string& file, std::size_t page, std::size_t total, std::size_t done,
                               bool recognising) {
    const std::size_t percent = total == 0 ? 100 : done * 100 / total;
    // The file name without its folder keeps the line from wrapping, which
    // would break redrawing it in place.
    return FileNameOf(file) + (recognising ? ": recognising page " : ": page ") + std::to_string(page) + " of " + std::to_string(total) + " (" +
           std::to_string(percent) + "%)";
}

void ProgressLine::show(const std::string& file, std::size_t page, std::size_t total, std::size_t done,
                        bool recognising) {
    if (!enabled_) return;
    std::fprintf(stderr, "\r%s%s", text(file, page, total, done, recognising).c_str(), kEraseToEnd);
    std::fflush(stderr);
    showing_ = true;
}

void ProgressLine::end() {
    if (!showing_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    showing_ = false;
}

void ProgressLine::clear() {
    if (!showing_) return;
    std::fprintf(stderr, "\r%s", kEraseToEnd);
    std::fflush(stderr);
    showing_ = false;
}

}  // namespace lexaro
