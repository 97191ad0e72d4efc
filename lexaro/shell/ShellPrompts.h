#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

namespace lexaro {

enum class PromptIcon { Information, Warning };

// Every dialog and shell call the windows make goes through here, so that the
// tests can answer them without a person (and a later skin can restyle them).
struct ShellPrompts {
    std::function<void(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon)> inform;
    // A question whose two buttons say what they do; true for acceptText.
    std::function<bool(QWidget* parent, const QString& caption, const QString& text, const QString& acceptText,
                       const QString& rejectText, PromptIcon icon)>
        ask;
    // The file-open dialog; an empty list when cancelled.
    std::function<QStringList(QWidget* parent)> chooseFiles;
    // The folder picker; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
    // Opens a file or folder, or shows a file in its folder.
    std::function<void(const QString& path, bool showInFolder)> openInShell;
};

// The process-wide prompts, set to the real dialogs at start.
ShellPrompts& prompts();
// Back to the real dialogs.
void resetPrompts();

}  // namespace lexaro
