// Helpers shared by the desktop program's tests: answered prompts, fixture
// copies in a scratch folder, and a main window built the way the program
// builds it.
#pragma once

#include <clocale>
#include <memory>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileList.h"
#include "MainWindow.h"
#include "OptionsPanel.h"
#include "ShellPrompts.h"
#include "StatusBar.h"

namespace lexaro::test {

inline QString Fixture(const char* name) { return QString(LEXARO_FIXTURES) + "shell/" + name; }

// Records every prompt; answers questions from a queue (OK when empty).
struct PromptLog {
    struct Message {
        QString caption, text;
        QString acceptButton, rejectButton;  // questions only
    };
    QList<Message> messages;
    QList<Message> questions;
    QList<bool> answers;
    QStringList filesToChoose;
    QString folderToChoose;
    QList<QPair<QString, bool>> opened;
    bool shellOpens = true;  // whether the desktop could open what was asked
    // Questions with several answers: the buttons joined by '|' in
    // acceptButton; answered by index from choiceAnswers (the first when empty).
    QList<Message> choices;
    QList<int> choiceAnswers;
    QList<PromptIcon> icons;  // of the choices
    QStringList folderDialogStarts;
    // Runs while a question with several answers is open, as the event loop
    // of a real dialog would.
    std::function<void()> whileAsked;

    void Install() {
        prompts().inform = [this](QWidget*, const QString& c, const QString& t, PromptIcon) { messages.push_back({c, t, {}, {}}); };
        prompts().ask = [this](QWidget*, const QString& c, const QString& t, const QString& yes, const QString& no,
                               PromptIcon) {
            questions.push_back({c, t, yes, no});
            return answers.isEmpty() ? true : answers.takeFirst();
        };
        prompts().choose = [this](QWidget*, const QString& c, const QString& t, const QStringList& buttons,
                                  PromptIcon icon) {
            choices.push_back({c, t, buttons.join("|"), {}});
            icons.push_back(icon);
            if (whileAsked) whileAsked();
            return choiceAnswers.isEmpty() ? 0 : choiceAnswers.takeFirst();
        };
        prompts().chooseFiles = [this](QWidget*) { return filesToChoose; };
        prompts().chooseFolder = [this](QWidget*, const QString&, const QString& start) {
            folderDialogStarts << start;
            return folderToChoose;
        };
        prompts().openInShell = [this](const QString& p, bool show) {
            opened.push_back({p, show});
            return shellOpens;
        };
    }
};

// A scratch folder holding copies of fixtures, and an output folder in it.
struct Scratch {
    QTemporaryDir dir;
    QString Copy(const char* fixture, const QString& as = QString()) {
        const QString target = dir.filePath(as.isEmpty() ? QString(fixture) : as);
        QFile::remove(target);
        QFile::copy(Fixture(fixture), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    QString Output() const { return dir.filePath("out"); }
    QStringList Docx() const {
        return QDir(Output()).entryList({"*.docx"}, QDir::Files, QDir::Name);
    }
};

// Settings of the tests' windows live in a scratch folder of their own,
// never in the user's configuration: each window gets a fresh one unless a
// test hands the same folder to two windows (a restart).
inline QString FreshSettingsFolder() {
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path();
}

struct SettingsOutsideHome {
    SettingsOutsideHome() { qputenv("XDG_CONFIG_HOME", FreshSettingsFolder().toUtf8()); }
};
inline SettingsOutsideHome settingsOutsideHome;

inline std::unique_ptr<MainWindow> MakeMainWindow(const QString& settingsFolder = QString()) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       settingsFolder.isEmpty() ? FreshSettingsFolder() : settingsFolder);
    auto w = std::make_unique<MainWindow>(LEXARO_APP_DIR);
    w->show();
    return w;
}

inline void AddByDialog(MainWindow& w, PromptLog& log, const QStringList& files) {
    log.filesToChoose = files;
    QTest::mouseClick(w.statusBar->addFiles, Qt::LeftButton);
}

inline QStringList Column(const FileList& list, FileItemColumn column) {
    QStringList texts;
    for (int r = 0; r < list.rowCount(); ++r) texts << list.field(r, column);
    return texts;
}

inline void SetOutputFolder(MainWindow& w, const QString& folder) { w.option->outputEdit->setText(folder); }

inline void StartRun(MainWindow& w) { QTest::mouseClick(w.statusBar->convert, Qt::LeftButton); }

// Waits in a real event loop (QTest::qWaitFor sleeps between its rounds,
// which would hold up the run's hand-offs to the UI thread).
inline bool waitIdle(MainWindow& w, int ms = 120000) {
    auto idle = [&] { return w.statusBar->isRunIdle() && w.statusBar->convert->text() == "Convert"; };
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (idle() || clock.elapsed() > ms) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return idle();
}

// The text of word/document.xml inside a .docx (unzip is one of our packages).
inline QString DocumentXml(const QString& docx) {
    QProcess unzip;
    unzip.start("unzip", {"-p", docx, "word/document.xml"});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The document's text: the contents of its w:t elements, joined.
inline QString DocumentText(const QString& docx) {
    static const QRegularExpression run("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    QString text;
    for (const auto& match : run.globalMatch(DocumentXml(docx))) text += match.captured(1);
    return text;
}

// The fixtures' "Page N marker" lines in the order the document holds them.
inline QList<int> MarkerSequence(const QString& docx) {
    static const QRegularExpression marker("Page (\\d+) marker");
    QList<int> pages;
    for (const auto& match : marker.globalMatch(DocumentText(docx))) pages << match.captured(1).toInt();
    return pages;
}

// A scanned document: each page one grey picture of printed lines (no text
// of its own), as a scanner writes it. inches: the page's side; a huge page
// cannot be read at any usable resolution.
inline bool MakeScannedPdf(const QString& path, int pages, double inches = 8.5, int dpi = 300) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QSizeF(inches, inches * 11 / 8.5), QPageSize::Inch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(dpi);
    QPainter painter(&pdf);
    if (!painter.isActive()) return false;
    const QSize pixels(int(8.5 * dpi), int(11 * dpi));
    for (int page = 0; page < pages; ++page) {
        if (page > 0) pdf.newPage();
        QImage scan(pixels, QImage::Format_Grayscale8);
        scan.fill(Qt::white);
        QPainter ink(&scan);
        QFont font("DejaVu Serif");
        font.setPixelSize(dpi / 7);
        ink.setFont(font);
        for (int line = 0; line < 40; ++line)
            ink.drawText(dpi, dpi + line * dpi / 4, QString("Line %1 of page %2: the quick brown fox jumps over the lazy dog.")
                                                         .arg(line + 1).arg(page + 1));
        ink.end();
        painter.drawImage(QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())), scan);
    }
    return painter.end();
}

}  // namespace lexaro::test
