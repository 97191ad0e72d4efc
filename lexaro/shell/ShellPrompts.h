#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace lexaro {

// Information for news, Warning for a question whose answer loses work,
// Error for something that did not work.
enum class PromptIcon { Information, Warning, Error };

// Every dialog and shell call the windows make goes through here, so that the
// tests can answer them without a person (and a later skin can restyle them).
struct ShellPrompts {
    std::function<void(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon)> inform;
    // A question whose two buttons say what they do; true for acceptText.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text, const QString& acceptText,
                       const QString& rejectText, PromptIcon icon)>
        ask;
    // A question with several answers, each button saying what it does; the
    // index of the one chosen. The first is the default, the last answers
    // Escape.
    std::function<int(QWidget* parent, const QString& caption, const QString& text, const QStringList& buttons,
                      PromptIcon icon)>
        choose;
    // The file-open dialog; an empty list when cancelled.
    std::function<QStringList(QWidget* parent)> chooseFiles;
    // The folder picker, opened in startFolder; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)> chooseFolder;
    // Opens a file or folder, or shows a file in its folder; false when
    // nothing on the desktop could open it.
    std::function<bool(const QString& path, bool showInFolder)> openInShell;
};

// The process-wide prompts, set to the real dialogs at start.
ShellPrompts& prompts();
// Back to the real dialogs.
void resetPrompts();

}  // namespace lexaro
