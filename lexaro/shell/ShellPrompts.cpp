#include "ShellPrompts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace lexaro {

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    default: return QMessageBox::Information;
    }
}

// Buttons of our own words carry no icon, whatever the style gives the
// standard ones.
QPushButton* addTextButton(QMessageBox& box, const QString& text, QMessageBox::ButtonRole role) {
    QPushButton* button = box.addButton(text, role);
    button->setIcon(QIcon());
    return button;
}

void showMessage(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parent);
    QPushButton* ok = addTextButton(box, "OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

int chooseAnswer(QWidget* parent, const QString& caption, const QString& text, const QStringList& buttons,
                 PromptIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> added;
    for (int i = 0; i < buttons.size(); ++i)
        added << addTextButton(box, buttons[i],
                               i + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (added.isEmpty()) return -1;
    box.setDefaultButton(added.first());
    box.setEscapeButton(added.last());
    box.exec();
    const int index = added.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    return index < 0 ? int(added.size()) - 1 : index;
}

bool askQuestion(QWidget* parent, const QString& caption, const QString& text, const QString& acceptText,
                 const QString& rejectText, PromptIcon icon) {
    return chooseAnswer(parent, caption, text, {acceptText, rejectText}, icon) == 0;
}

QStringList chooseFilesDialog(QWidget* parent) {
    QFileDialog dialog(parent, "Add PDF Files");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter("PDF files (*.pdf *.PDF)");
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString chooseFolderDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

// The file manager's ShowItems call selects the file; without a file manager
// that answers it, the folder is opened instead.
bool openWithDesktop(const QString& path, bool showInFolder) {
    if (!showInFolder) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

ShellPrompts realPrompts() {
    return ShellPrompts{showMessage, askQuestion, chooseAnswer, chooseFilesDialog, chooseFolderDialog, openWithDesktop};
}

}  // namespace

ShellPrompts& prompts() {
    static ShellPrompts real = realPrompts();
    return real;
}

void resetPrompts() { prompts() = realPrompts(); }

}  // namespace lexaro
