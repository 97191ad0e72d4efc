#pragma once

#include <cstddef>
#include <string>

namespace lexaro {

// How far the current file has got, as one line on stderr that is redrawn in
// place ("name.pdf: page 3 of 10 (20%)") and left standing when the file is
// done. Only on a terminal: logs and pipes get none of it.
class ProgressLine {
public:
    // Shows nothing when quiet or when stderr is not a terminal.
    explicit ProgressLine(bool quiet);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // page: the entry of the page list being worked on, of total; done: the
    // entries finished, which make the percentage.
    // recognising: the page is being read by text recognition.
    void show(const std::string& file, std::size_t page, std::size_t total, std::size_t done,
              bool recognising = false);
    // Ends the line that is showing, if any, so that it stays on the screen.
    void end();
    // Wipes an unfinished line, so that a message can start on a clean line.
    void clear();

    static std::string text(const std::string& file, std::size_t page, std::size_t total, std::size_t done,
                            bool recognising = false);

private:
    bool enabled_;
    bool showing_ = false;
};

}  // namespace lexaro
