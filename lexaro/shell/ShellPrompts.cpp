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
    return icon == PromptIcon::Warning ? QMessageBox::Warning : QMessageBox::Information;
}

void showMessage(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool askQuestion(QWidget* parent, const QString& caption, const QString& text, const QString& acceptText,
                 const QString& rejectText, PromptIcon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parent);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(rejectText, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

QStringList chooseFilesDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter("Pdf Files(*.pdf)");
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString chooseFolderDialog(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

// The file manager's ShowItems call selects the file; without a file manager
// that answers it, the folder is opened instead.
void openWithDesktop(const QString& path, bool showInFolder) {
    if (!showInFolder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace

ShellPrompts& prompts() {
    static ShellPrompts real{showMessage, askQuestion, chooseFilesDialog, chooseFolderDialog, openWithDesktop};
    return real;
}

void resetPrompts() { prompts() = ShellPrompts{showMessage, askQuestion, chooseFilesDialog, chooseFolderDialog, openWithDesktop}; }

}  // namespace lexaro
