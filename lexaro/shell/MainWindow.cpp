#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "CaptionBar.h"
#include "EmptyListView.h"
#include "FileList.h"
#include "FontMapping.h"
#include "LanguageData.h"
#include "MessageSink.h"
#include "OptionsPanel.h"
#include "PopplerSetup.h"
#include "RenderManager.h"
#include "ShadowWindow.h"
#include "ShellPrompts.h"
#include "StatusBar.h"
#include "ThumbnailRenderer.h"
#include "UpdaterLaunch.h"

namespace lexaro {

namespace {

const QColor kEmptyText(111, 111, 111);
const QColor kFilledText(4, 4, 4);
const QColor kEdgeLine(216, 220, 224);

}  // namespace

QString chooseUiFontFace() {
    const QStringList installed = QFontDatabase::families();
    for (const char* face : {"Microsoft YaHei", "微软雅黑", "Tahoma", "Noto Sans CJK SC", "Noto Sans", "DejaVu Sans",
                             "Liberation Sans"}) {
        const QString name = QString::fromUtf8(face);
        if (installed.contains(name, Qt::CaseInsensitive)) return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

MainWindow::MainWindow(const std::string& folder, QWidget* parent) : QWidget(parent), appFolder(folder) {
    setObjectName("mainWindow");
    setWindowTitle("Lexaro");
    RenderManager::instance().setRoot(QString::fromStdString(appFolder));  // the Res pictures
    // No system caption: the caption bar draws one, the shadows frame it.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);

    // The engine's few messages come from the conversion thread; show them
    // on the UI thread without holding the conversion up.
    SetMessageHandler([](const std::string& caption, const std::string& text) {
        const QString c = QString::fromStdString(caption);
        const QString t = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            qApp, [c, t] { prompts().inform(QApplication::activeWindow(), c, t, PromptIcon::Information); },
            Qt::QueuedConnection);
    });

    RoutePopplerErrors();  // the probe's Poppler errors stay off the terminal
    std::promise<void> languageDone;
    languageReady_ = languageDone.get_future().share();
    languageThread_ = std::thread([folder, done = std::move(languageDone)]() mutable {
        ExtractLanguageFiles(folder);
        done.set_value();
    });

    if (!BindZipLibrary(appFolder, zip)) {
        prompts().inform(this, "Lexaro", kZipLibraryMissingText, PromptIcon::Information);
    } else {
        startedUp_ = true;
    }

    uiFontFace = chooseUiFontFace();
    QFont uiFont(uiFontFace);
    uiFont.setPointSize(9);
    setFont(uiFont);

    captionBar = new CaptionBar(this);
    captionBar->setObjectName("captionBar");

    list = new FileList(this);
    QFont listFont(uiFontFace);
    listFont.setPointSize(8);
    list->setFont(listFont);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    option = new OptionsPanel(list, this);
    statusBar = new StatusBar(list, option, zip, appFolder, this);
    statusBar->languageReady = languageReady_;
    placeholder = new EmptyListView(this);
    statusBar->promptAnchor = captionBar;
    thumbnails = new ThumbnailRenderer(this);
    connect(thumbnails, &ThumbnailRenderer::rendered, option, &OptionsPanel::setThumbnail);
    shadows = new ShadowWindows(this);

    connect(statusBar->addFiles, &QAbstractButton::clicked, this, &MainWindow::addFilesFromDialog);
    connect(placeholder, &EmptyListView::addFilesClicked, this, &MainWindow::addFilesFromDialog);
    connect(statusBar->remove, &QAbstractButton::clicked, this, &MainWindow::onRemove);
    connect(statusBar->cleanAll, &QAbstractButton::clicked, this, &MainWindow::onCleanAll);
    connect(statusBar->toggle, &QAbstractButton::clicked, this, &MainWindow::toggleOptionPanel);
    connect(statusBar->logo, &QAbstractButton::clicked, this,
            [] { prompts().openInShell(LinkSettings::load().logoLink, false); });
    connect(list, &FileList::listChanged, this, &MainWindow::onListChanged);
    connect(list, &FileList::openInShell, this, &MainWindow::onOpenInShell);
    connect(list, &FileList::rowClicked, this, [this](int row) {
        option->loadRowIntoPanel(row);
        showThumbnail(list->field(row, File), list->field(row, Password));
    });
    // Convert stays usable during a run so that it can still be cancelled.
    connect(statusBar, &StatusBar::runFinished, this, [this] { enableFileControls(list->rowCount() > 0); });

    expandedSize = QSize(kListWidth + 2 + OptionsPanel::kWidth, kCaptionHeight + kListHeight + StatusBar::kHeight);
    collapsedSize = QSize(expandedSize.width() - OptionsPanel::kWidth, expandedSize.height());
    layoutPanels();
    enableFileControls(false);
    setTextColour(kEmptyText);

    launchUpdater(false);  // silent unless a newer release exists
    BuildInstalledFontTable();
}

MainWindow::~MainWindow() {
    statusBar->stopThreads();
    SetMessageHandler(nullptr);
    UnbindZipLibrary(zip);
    if (languageThread_.joinable()) languageThread_.join();
}

void MainWindow::addFilesFromDialog() {
    const QStringList paths = prompts().chooseFiles(this);
    if (paths.isEmpty()) return;
    const int before = list->rowCount();
    int index = before;
    for (const QString& path : paths)
        if (statusBar->addPdfFile(path, index)) ++index;
    afterFilesAdded(before, false);
}

void MainWindow::addDroppedFiles(const QStringList& paths) {
    const int before = list->rowCount();
    int index = before;
    for (const QString& path : paths)
        if (statusBar->addPdfFile(path, index)) ++index;
    afterFilesAdded(before, true);
}

void MainWindow::afterFilesAdded(int countBefore, bool fromDrop) {
    if (list->rowCount() == 0) return;
    option->setFileLoaded(true);
    if (countBefore == 0) {
        listEmpty = false;
        layoutPanels();
        enableFileControls(true);
        setTextColour(kFilledText);
    }
    const int last = list->rowCount() - 1;
    list->selectOnly(last);
    list->setFocus();
    option->setInfoLines(list->field(last, FileName),
                         list->field(last, PageCount) + (fromDrop ? "Pages," : " Pages,") + list->field(last, FileSize));
    showThumbnail(list->field(last, File), list->field(last, Password));
}

void MainWindow::onRemove() {
    list->deleteRows(list->selectedRows());
    if (list->rowCount() > 0) list->selectOnly(list->rowCount() - 1);
    onListChanged();
}

void MainWindow::onCleanAll() {
    list->setRowCount(0);
    option->resetForCleanAll();
    onListChanged();
}

void MainWindow::onListChanged() {
    if (list->rowCount() > 0) return;
    listEmpty = true;
    layoutPanels();
    enableFileControls(false);
    setTextColour(kEmptyText);
    option->setFileLoaded(false);
    option->setInfoLines(QString(), QString());
    thumbnails->forget();
    option->dropThumbnail();
}

void MainWindow::onOpenInShell(const QString& path, bool showInFolder) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return;
    prompts().openInShell(trimmed, showInFolder);
}

void MainWindow::layoutPanels() {
    const QSize size = optionPanelShown ? expandedSize : collapsedSize;
    if (this->size() != size) setFixedSize(size);
    const int bodyTop = kCaptionHeight;
    captionBar->setGeometry(0, 0, size.width(), kCaptionHeight);
    statusBar->setGeometry(0, size.height() - StatusBar::kHeight, size.width(), StatusBar::kHeight);
    const int listAreaWidth = kListWidth + 2;
    option->setGeometry(listAreaWidth, bodyTop, OptionsPanel::kWidth, kListHeight);
    option->setVisible(optionPanelShown);
    const QRect listArea(1, bodyTop, kListWidth, kListHeight);
    list->setGeometry(listArea);
    placeholder->setGeometry(listArea);
    list->setVisible(!listEmpty);
    placeholder->setVisible(listEmpty);
    statusBar->toggle->setText(optionPanelShown ? "<<" : ">>");
    update();
}

void MainWindow::toggleOptionPanel() {
    optionPanelShown = !optionPanelShown;
    layoutPanels();
    shadows->setExpanded(optionPanelShown);
}

void MainWindow::enableFileControls(bool enable) {
    statusBar->cleanAll->setEnabled(enable);
    statusBar->remove->setEnabled(enable);
    statusBar->toggle->setEnabled(enable);
    statusBar->convert->setEnabled(enable || !statusBar->isRunIdle());
    option->enableFileControls(enable);
}

void MainWindow::setTextColour(const QColor& colour) {
    option->setTextColour(colour);
    placeholder->setTextColour(colour);
}

// Rendered off the UI thread; when it fails the panel keeps its picture.
void MainWindow::showThumbnail(const QString& path, const QString& password) { thumbnails->request(path, password); }

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!statusBar->confirmExitWhileConverting()) {
        event->ignore();
        return;
    }
    UnbindZipLibrary(zip);
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Probing may ask for a password or show messages; the file manager that
    // dropped the files should not wait for those answers.
    QMetaObject::invokeMethod(this, [this, paths] { addDroppedFiles(paths); }, Qt::QueuedConnection);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(kEdgeLine);
    p.drawLine(0, 0, 0, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(kListWidth + 1, kCaptionHeight, kListWidth + 1, height() - StatusBar::kHeight);
}

}  // namespace lexaro
