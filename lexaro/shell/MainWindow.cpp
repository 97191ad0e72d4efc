#include "MainWindow.h"

#include "ResizeGrips.h"
#include "RowActions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QWindow>

#include "CaptionBar.h"
#include "EmptyListView.h"
#include "FileList.h"
#include "text/FontMapping.h"
#include "language/LanguageData.h"
#include "job/MessageSink.h"
#include "OptionsPanel.h"
#include "PictureButton.h"
#include "language/PopplerSetup.h"
#include "RenderManager.h"
#include "ShadowWindow.h"
#include "ShellPrompts.h"
#include "StatusBar.h"
#include "ThumbnailRenderer.h"
#include "SkinPalette.h"
#include "UpdaterLaunch.h"

namespace lexaro {

namespace {

const QColor kEmptyText(111, 111, 111);
const QColor kFilledText(4, 4, 4);
const QColor kEdgeLine(216, 220, 224);

}  // namespace

void applySkinToApplication(const QFont& font) {
    QApplication::setFont(font);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, skin::kStatusFill);
    palette.setColor(QPalette::Base, skin::kWindowFill);
    palette.setColor(QPalette::Button, skin::kStatusFill);
    palette.setColor(QPalette::WindowText, skin::kPrimaryText);
    palette.setColor(QPalette::ButtonText, skin::kPrimaryText);
    palette.setColor(QPalette::Text, skin::kPrimaryText);
    palette.setColor(QPalette::Highlight, skin::kAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
    // Push buttons of message boxes and prompts: the skin's rounded frame.
    qApp->setStyleSheet(
        "QDialog QPushButton, QMessageBox QPushButton { border: 1px solid rgb(208,213,221); border-radius: 6px;"
        " padding: 3px 10px; background: white; color: rgb(34,38,46); }"
        "QDialog QPushButton:hover, QMessageBox QPushButton:hover { border-color: rgb(170,184,206); }"
        "QDialog QPushButton:focus, QMessageBox QPushButton:focus { border: 2px solid rgb(45,108,223); }"
        "QDialog QPushButton:default, QMessageBox QPushButton:default { background: rgb(45,108,223); color: white;"
        " border-color: rgb(45,108,223); }"
        "QDialog QPushButton:disabled { background: rgb(246,247,249); color: rgb(150,157,168); }");
}

QString chooseUiFontFace() {
    const QStringList installed = QFontDatabase::families();
    for (const char* face : {"Microsoft YaHei", "微软雅黑", "Tahoma", "Noto Sans CJK SC", "Noto Sans", "DejaVu Sans",
                             "Liberation Sans"}) {
        const QString name = QString::fromUtf8(face);
        if (installed.contains(name, Qt::CaseInsensitive)) return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

namespace {

// The window is a window to assistive tools, not a "filler" panel.
QAccessibleInterface* mainWindowAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(MainWindow::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(const std::string& folder, QWidget* parent) : QWidget(parent), appFolder(folder) {
    static const bool accessibleRoleSet = (QAccessible::installFactory(mainWindowAccessible), true);
    (void)accessibleRoleSet;
    setAccessibleName("Lexaro");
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
            qApp, [c, t] { prompts().inform(QApplication::activeWindow(), c, t, PromptIcon::Warning); },
            Qt::QueuedConnection);
    });

    RoutePopplerErrors();  // the probe's Poppler errors stay off the terminal
    std::promise<void> languageDone;
    languageReady_ = languageDone.get_future().share();
    languageThread_ = std::thread([folder, done = std::move(languageDone)]() mutable {
        ExtractLanguageFiles(LanguageDataFolder(folder));
        done.set_value();
    });

    if (!BindZipLibrary(appFolder, zip)) {
        prompts().inform(this, "Lexaro",
                         "Lexaro cannot start: the zip library libkelpra.so could not be loaded from " +
                             QString::fromStdString(appFolder) + ".",
                         PromptIcon::Error);
    } else {
        startedUp_ = true;
    }

    uiFontFace = chooseUiFontFace();
    QFont uiFont(uiFontFace);
    uiFont.setPointSize(9);
    setFont(uiFont);
    // Message boxes, the password prompt and file dialogs wear the same font
    // and colours as the window.
    applySkinToApplication(uiFont);

    captionBar = new CaptionBar(this);
    captionBar->setObjectName("captionBar");

    list = new FileList(this);
    QFont listFont(uiFontFace);
    listFont.setPointSize(8);
    list->setFont(listFont);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    option = new OptionsPanel(list);
    optionArea = new QScrollArea(this);
    optionArea->setObjectName("optionArea");
    optionArea->setFrameShape(QFrame::NoFrame);
    optionArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    optionArea->setWidgetResizable(true);
    optionArea->setFocusPolicy(Qt::NoFocus);
    optionArea->setWidget(option);
    statusBar = new StatusBar(list, option, zip, appFolder, this);
    statusBar->languageReady = languageReady_;
    placeholder = new EmptyListView(this);
    statusBar->promptAnchor = captionBar;
    thumbnails = new ThumbnailRenderer(this);
    connect(thumbnails, &ThumbnailRenderer::rendered, option, &OptionsPanel::setThumbnail);
    shadows = new ShadowWindows(this);
    rowActions = new RowActions(list, this);
    grips_ = new ResizeGrips(this);  // last: the grips lie above every control

    connect(statusBar->addFiles, &QAbstractButton::clicked, this, &MainWindow::addFilesFromDialog);
    connect(placeholder, &EmptyListView::addFilesClicked, this, &MainWindow::addFilesFromDialog);
    connect(statusBar->remove, &QAbstractButton::clicked, this, &MainWindow::onRemove);
    connect(statusBar->cleanAll, &QAbstractButton::clicked, this, &MainWindow::onCleanAll);
    connect(statusBar->toggle, &QAbstractButton::clicked, this, &MainWindow::toggleOptionPanel);
    connect(statusBar->logo, &QAbstractButton::clicked, this,
            [] { prompts().openInShell(LinkSettings::load().logoLink, false); });
    connect(list, &FileList::listChanged, this, &MainWindow::onListChanged);
    connect(list, &FileList::openInShell, this, &MainWindow::onOpenInShell);
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onCurrentRowChanged(current.row()); });
    connect(list, &FileList::rowClicked, this, &MainWindow::onCurrentRowChanged);
    connect(static_cast<CaptionBar*>(captionBar), &CaptionBar::maximiseToggleRequested, this,
            &MainWindow::toggleMaximised);
    // Convert stays usable during a run so that it can still be cancelled.
    connect(statusBar, &StatusBar::filesAdded, this, &MainWindow::afterFilesAdded);
    connect(statusBar, &StatusBar::runFinished, this, [this] { enableFileControls(list->rowCount() > 0); });

    updateMinimumSize();
    resize(kListWidth + 2 + OptionsPanel::kWidth, kCaptionHeight + kListHeight + StatusBar::kHeight);
    restoreSettings();
    layoutPanels();
    enableFileControls(false);
    setTextColour(kEmptyText);
    setUpKeyboard();

    // Silent unless a newer release exists; a package install is updated by
    // the package manager instead.
    if (selfUpdateAllowed(QString::fromStdString(appFolder))) launchUpdater(false);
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
    statusBar->addPdfFiles(paths);
    afterFilesAdded(before);
}

void MainWindow::addDroppedFiles(const QStringList& paths) {
    const int before = list->rowCount();
    statusBar->addPdfFiles(paths);
    afterFilesAdded(before);
}

void MainWindow::openFiles(const QStringList& paths) {
    bringToFront();
    // A list from another copy may be long: added in steps (filesAdded).
    if (!paths.isEmpty()) statusBar->addPdfFilesInSteps(paths);
}

void MainWindow::noteOpenRequestCut(int taken) {
    statusBar->noteProblem(
        QString("the files past the first %1 handed over at once: Lexaro takes no more in one request.").arg(taken));
}

void MainWindow::afterFilesAdded(int countBefore) {
    if (list->rowCount() == 0) return;
    option->setFileLoaded(true);
    if (countBefore == 0) {
        listEmpty = false;
        layoutPanels();
        enableFileControls(true);
        setTextColour(kFilledText);
    }
    if (list->rowCount() == countBefore) return;  // nothing new: the selection stays
    const int last = list->rowCount() - 1;
    list->selectOnly(last);
    list->setFocus();
    onCurrentRowChanged(last);
}

void MainWindow::onCurrentRowChanged(int row) {
    if (row < 0 || row >= list->rowCount()) return;
    option->loadRowIntoPanel(row);
    showThumbnail(list->field(row, File), list->password(row));
}

void MainWindow::onRemove() {
    list->deleteRows(list->selectedRows());
    if (list->rowCount() > 0) list->selectOnly(list->rowCount() - 1);
    onListChanged();
}

void MainWindow::onCleanAll() {
    QList<int> all;
    for (int r = 0; r < list->rowCount(); ++r) all << r;
    list->deleteRows(all);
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
    if (!prompts().openInShell(trimmed, showInFolder))
        prompts().inform(this, "Lexaro",
                         QString(showInFolder ? "No file manager is set up to show files."
                                              : "No program is set up to open this file.") +
                             " It is here:\n\n" + trimmed,
                         PromptIcon::Error);
}

void MainWindow::layoutPanels() {
    const int w = width();
    const int h = height();
    captionBar->setGeometry(0, 0, w, kCaptionHeight);
    statusBar->setGeometry(0, h - StatusBar::kHeight, w, StatusBar::kHeight);
    const int bodyTop = kCaptionHeight;
    const int bodyHeight = h - kCaptionHeight - StatusBar::kHeight;
    // A window shorter than the panel shows its compact arrangement; shorter
    // still, the panel scrolls, with the scroll bar beside it, not over its
    // right edge.
    option->setCompact(bodyHeight < OptionsPanel::kHeight);
    const int scrollBar = bodyHeight < option->minimumHeight() ? optionArea->verticalScrollBar()->sizeHint().width() : 0;
    const int panelWidth = optionPanelShown ? OptionsPanel::kWidth + scrollBar : 0;
    optionArea->setGeometry(w - panelWidth, bodyTop, panelWidth, bodyHeight);
    optionArea->setVisible(optionPanelShown);
    const QRect listArea(1, bodyTop, w - 2 - panelWidth, bodyHeight);
    list->setGeometry(listArea);
    placeholder->setGeometry(listArea);
    list->setVisible(!listEmpty);
    placeholder->setVisible(listEmpty);
    statusBar->toggle->setText(optionPanelShown ? "Hide Options" : "Show Options");
    if (grips_) grips_->place();
    update();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    static_cast<CaptionBar*>(captionBar)->setMaximised(isMaximized());
    if (grips_) grips_->place();
}

void MainWindow::updateMinimumSize() {
    const int panelWidth =
        optionPanelShown ? OptionsPanel::kWidth + optionArea->verticalScrollBar()->sizeHint().width() : 0;
    setMinimumSize(std::max(kMinListWidth + 2 + panelWidth, statusBar->minimumButtonsWidth()),
                   kCaptionHeight + kMinBodyHeight + StatusBar::kHeight);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard starts in the list (or on its Add Files button), not on
    // the caption's first button.
    QWidget* start = listEmpty ? static_cast<QWidget*>(placeholder->addFiles) : static_cast<QWidget*>(list);
    if (!focusWidget() || focusWidget()->parentWidget() == captionBar) start->setFocus(Qt::OtherFocusReason);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanels();
}

void MainWindow::toggleOptionPanel() {
    const int before = width();  // a larger minimum below may widen the window at once
    optionPanelShown = !optionPanelShown;
    updateMinimumSize();
    // A normal window grows or shrinks by the panel; a maximised one keeps its size.
    // (Collapsing may stop at the bottom bar's width; expanding again gives back
    // the width the window had.)
    if (!isMaximized() && !isFullScreen()) {
        int target = before + (optionPanelShown ? 1 : -1) * OptionsPanel::kWidth;
        if (optionPanelShown && collapsedFrom_.first == before) target = collapsedFrom_.second;
        if (!optionPanelShown) collapsedFrom_ = {std::max(minimumWidth(), target), before};
        resize(std::max(minimumWidth(), target), height());
    }
    layoutPanels();
    shadows->setExpanded(optionPanelShown);
}

void MainWindow::toggleMaximised() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// Keys of the main window: Delete removes the selected rows, Enter converts.
// Text fields keep their own Delete and Enter (they claim those keys first).
void MainWindow::setUpKeyboard() {
    auto* remove = new QShortcut(QKeySequence::Delete, this);
    connect(remove, &QShortcut::activated, this, [this] {
        if (list->isVisible() && !list->selectedRows().isEmpty()) onRemove();
    });
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* convert = new QShortcut(QKeySequence(key), this);
        connect(convert, &QShortcut::activated, this, [this] {
            // Enter in a text field confirms the text; it starts nothing.
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) return;
            if (statusBar->convert->isEnabled() && statusBar->isRunIdle()) statusBar->onConvertClicked();
        });
    }
    // Tab follows the window from top to bottom: the caption's buttons, the
    // list, the panel, then the bottom bar from left to right.
    auto* caption = static_cast<CaptionBar*>(captionBar);
    const QList<QWidget*> order{static_cast<QWidget*>(caption->optionButton()),
                                caption->minButton(),
                                caption->maxButton(),
                                caption->closeButton(),
                                list,
                                placeholder->addFiles,
                                option->applyToAll,
                                option->formatCombo,
                                option->recognitionCombo,
                                option->allPages,
                                option->custom,
                                option->rangeEdit,
                                option->embedFonts,
                                option->outputEdit,
                                option->browse,
                                option->reveal,
                                statusBar->logo,
                                statusBar->addFiles,
                                statusBar->remove,
                                statusBar->cleanAll,
                                statusBar->convert,
                                statusBar->toggle};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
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

bool MainWindow::requestQuit() {
    if (!statusBar->quitWithoutAsking()) return false;
    // When a run is active, the status bar closes the window once it has stopped.
    if (statusBar->isRunIdle()) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!statusBar->confirmExitWhileConverting()) {
        event->ignore();
        return;
    }
    saveSettings();
    UnbindZipLibrary(zip);
    event->accept();
    // Hidden at "Stop and Quit" already, its close is no last-window close
    // to Qt: the program ends here.
    if (isHidden()) QCoreApplication::quit();
}

std::unique_ptr<QSettings> openUserSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Lexaro", "Lexaro");
}

void MainWindow::restoreSettings() {
    const auto settings = openUserSettings();
    const QString folder = settings->value("output/folder").toString();
    if (!folder.isEmpty()) {
        option->outputFolderText = folder;
        option->writeControls();
    }
    option->embedFonts->setChecked(settings->value("output/embedFonts", false).toBool());
    const QString format = settings->value("output/format").toString();
    if (OptionsPanel::formatKey(OptionsPanel::comboIndexOf(format)) == format) {
        option->lastFormat = format;
        option->selectFormat(format);
    }
    option->selectRecognition(settings->value("conversion/ocr", "auto").toString());
    if (!settings->value("window/optionsPanel", true).toBool()) {
        optionPanelShown = false;
        updateMinimumSize();
        resize(width() - OptionsPanel::kWidth, height());
        shadows->setExpanded(false);
    }
    const QByteArray geometry = settings->value("window/geometry").toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    // Never larger than the screen: at 2x the first-start size is too big for many.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (width() > available.width() || height() > available.height())
            resize(std::min(width(), available.width()), std::min(height(), available.height()));
    }
}

void MainWindow::saveSettings() const {
    const auto settings = openUserSettings();
    settings->setValue("window/geometry", saveGeometry());
    settings->setValue("window/optionsPanel", optionPanelShown);
    option->readControls();
    settings->setValue("output/folder", option->outputFolderText);
    settings->setValue("output/embedFonts", option->embedFonts->isChecked());
    settings->setValue("output/format", option->lastFormat);
    settings->setValue("conversion/ocr", option->recognitionKey());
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
    if (optionPanelShown) {
        const int x = optionArea->x() - 1;
        p.drawLine(x, kCaptionHeight, x, height() - StatusBar::kHeight);
    }
}

}  // namespace lexaro
