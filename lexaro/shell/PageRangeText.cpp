#include "PageRangeText.h"

#include "job/PageRange.h"

namespace lexaro {

QString sentenceOf(const std::string& message) {
    QString text = QString::fromStdString(message);
    if (text.isEmpty()) return text;
    // The window's typography: straight quotes become opening and closing ones.
    bool opening = true;
    for (QChar& c : text)
        if (c == '"') {
            c = opening ? QChar(0x201C) : QChar(0x201D);
            opening = !opening;
        }
    text[0] = text[0].toUpper();
    if (!text.endsWith('.')) text += '.';
    return text;
}

QString pageRangeProblem(const QString& range, int pageCount) {
    const std::string text = range.toStdString();
    return sentenceOf(pageCount >= 1 ? PageRangeError(text, pageCount) : PageRangeError(text));
}

}  // namespace lexaro
