#include "ShellPrompts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace lexaro {

namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    return icon == PromptIcon::Warning ? QMessageBox::Warning : QMessageBox::Information;
}

void Inform(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool AskOkCancel(QWidget* parent, const QString& caption, const QString& text, PromptIcon icon) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

QStringList ChooseFiles(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter("Pdf Files(*.pdf)");
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString ChooseFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

// The file manager's ShowItems call selects the file; without a file manager
// that answers it, the folder is opened instead.
void OpenInShell(const QString& path, bool showInFolder) {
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

ShellPrompts& Prompts() {
    static ShellPrompts prompts{Inform, AskOkCancel, ChooseFiles, ChooseFolder, OpenInShell};
    return prompts;
}

void ResetPrompts() { Prompts() = ShellPrompts{Inform, AskOkCancel, ChooseFiles, ChooseFolder, OpenInShell}; }

}  // namespace lexaro
