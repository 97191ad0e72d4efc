#pragma once

#include <QString>

namespace lexaro {

// What is wrong with a row's page range, as a sentence for the window; empty
// when it is fine. pageCount < 1 checks the grammar only (the page count is
// not known yet). The engine's checker decides, so the window and the
// command line say the same.
QString pageRangeProblem(const QString& range, int pageCount);

// An engine message ("the page range ...") as a sentence: capital first
// letter, curly quotes, full stop.
QString sentenceOf(const std::string& message);

}  // namespace lexaro
