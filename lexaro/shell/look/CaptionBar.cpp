#include "CaptionBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QUrlQuery>
#include <QWindow>

#include "AboutBox.h"
#include "job/Paths.h"
#include "PictureButton.h"
#include "RenderManager.h"
#include "SkinMenu.h"
#include "SkinPalette.h"
#include "UpdaterLaunch.h"

namespace lexaro {

namespace {

const QString kMenuFolder = "Res/Caption/menu/";

CaptionBar::UrlOpener& urlOpener() {
    static CaptionBar::UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

PictureButton* makeButton(QWidget* parent, const QString& folder, int id, const QString& tip) {
    auto* button = new PictureButton(parent);
    button->setBitmapFolder(folder, false);
    button->sizeToPicture();
    button->setObjectName(QString::number(id));
    button->setToolTip(tip);
    return button;
}

// An address written without a scheme is a web address.
QUrl webAddress(const QString& address) {
    const QUrl url(address);
    if (!url.scheme().isEmpty()) return url;
    return QUrl("https://" + address);
}

}  // namespace

CaptionBar::CaptionBar(QWidget* mainWindow)
    : QWidget(mainWindow), links_(LinkSettings::load()) {
    setObjectName("CaptionBar");
    setFixedHeight(kHeight);

    QFont font = this->font();
    font.setPointSize(12);
    name_ = new QLabel(kProductName, this);
    name_->setObjectName(QString::number(IDC_NAME));
    name_->setFont(font);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a press on the name moves the window too
    QPalette palette = name_->palette();
    palette.setColor(QPalette::WindowText, skin::kIdleText);
    name_->setPalette(palette);
    name_->adjustSize();
    name_->move(53, (kHeight - name_->height()) / 2);

    option_ = makeButton(this, "Res/Caption/Option", IDC_OPTION, tr("Menu"));
    min_ = makeButton(this, "Res/Caption/Min", IDC_MIN, tr("Minimise"));
    max_ = makeButton(this, "Res/Caption/Max", IDC_MAX, tr("Maximise"));
    close_ = makeButton(this, "Res/Caption/Exit", IDC_CLOSE, tr("Close"));
    for (PictureButton* b : {option_, min_, max_, close_}) b->setAccessibleName(b->toolTip());
    connect(option_, &QAbstractButton::clicked, this, &CaptionBar::showOptionsMenu);
    connect(min_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(max_, &QAbstractButton::clicked, this, &CaptionBar::maximiseToggleRequested);
    connect(close_, &QAbstractButton::clicked, this, &CaptionBar::onQuit);
    layoutButtons();
}

CaptionBar::~CaptionBar() = default;

void CaptionBar::setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

QString CaptionBar::manualPath() {
    return picturePath("Res/Operation manual/manual.html");
}

std::unique_ptr<SkinMenu> CaptionBar::buildAppMenu() {
    auto menu = std::make_unique<SkinMenu>(kMenuFolder, this);
    menu->appendItem(ID_USER_MANUAL, "User manual", kMenuFolder + "manual.png");
    menu->appendItem(ID_TECHNICAL_SUPPORT, "Technical support", kMenuFolder + "feedback.png");
    menu->appendSeparator();
    menu->appendItem(ID_CHECK_FOR_UPDATE, "Check for Updates…", kMenuFolder + "update.png");
    menu->appendItem(ID_VISIT_PRODUCT_PAGE, "Visit product page", kMenuFolder + "website.png");
    menu->appendSeparator();
    menu->appendItem(ID_FOLLOW_US, "Follow us", kMenuFolder + "followus.png");
    menu->appendItem(ID_ABOUT, "About Lexaro", kMenuFolder + "about.png");
    menu->appendItem(ID_QUIT, "Quit", kMenuFolder + "quit.png");
    return menu;
}

void CaptionBar::showOptionsMenu() {
    const auto menu = buildAppMenu();
    const QPoint corner = option_->mapToGlobal(QPoint(0, option_->height() - 5));
    onCommand(menu->track(corner));
}

void CaptionBar::onCommand(int id) {
    switch (id) {
    case ID_USER_MANUAL: onUserManual(); break;
    case ID_TECHNICAL_SUPPORT: onTechnicalSupport(); break;
    case ID_CHECK_FOR_UPDATE: onCheckForUpdate(); break;
    case ID_VISIT_PRODUCT_PAGE: onVisitProductPage(); break;
    case ID_FOLLOW_US: onFollowUs(); break;
    case ID_ABOUT: onAbout(); break;
    case ID_QUIT: onQuit(); break;
    default: break;
    }
}

void CaptionBar::onUserManual() {
    const QString manual = manualPath();
    if (!QFileInfo(manual).isFile()) {
        QMessageBox::information(this, "Lexaro", "The user manual is missing (" + manual + "). Please reinstall Lexaro.");
        return;
    }
    openUrl(QUrl::fromLocalFile(manual));
}

void CaptionBar::onTechnicalSupport() {
    QUrl mail;
    mail.setScheme("mailto");
    mail.setPath(links_.supportAddress);
    QUrlQuery query;
    query.addQueryItem("subject", "Hello");
    query.addQueryItem("Body", "This is a test");
    mail.setQuery(query);
    openUrl(mail);
}

void CaptionBar::onCheckForUpdate() {
    const QString folder = updateFolder_.isEmpty() ? QString::fromStdString(AppFolder()) : updateFolder_;
    if (!selfUpdateAllowed(folder)) {
        QMessageBox::information(window(), kProductName, kSystemWideUpdateText);
        return;
    }
    launchUpdater(true);
}

void CaptionBar::onVisitProductPage() {
    openUrl(webAddress(links_.productSite));
}

void CaptionBar::onFollowUs() {
    openUrl(webAddress(links_.followUsPage));
}

void CaptionBar::onAbout() {
    AboutBox about(window());
    about.exec();
}

void CaptionBar::onQuit() {
    window()->close();  // the main window's close handling decides
}

void CaptionBar::openUrl(const QUrl& url) {
    if (urlOpener()) urlOpener()(url);
}

void CaptionBar::layoutButtons() {
    const int side = close_->width();
    const int y = (height() - close_->height()) / 2;
    close_->move(width() - 1 - close_->width(), y);
    max_->setGeometry(close_->x() - side, y, side, max_->height());
    min_->setGeometry(max_->x() - side, y, side, min_->height());
    option_->setGeometry(min_->x() - side, y, side, option_->height());
}

void CaptionBar::setMaximised(bool maximised) {
    max_->setBitmapFolder(maximised ? "Res/Caption/Restore" : "Res/Caption/Max", false);
    max_->setToolTip(maximised ? tr("Restore") : tr("Maximise"));
    max_->setAccessibleName(max_->toolTip());
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), skin::kCaptionFill);
    painter.setPen(skin::kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    RenderManager& cache = RenderManager::instance();
    SkinPicture* icon = cache.getImage("Res/About/app.png");
    icon->draw(painter, QRect(13, 5, 32, 32));
    cache.releaseImage(icon);
}

void CaptionBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

// The move starts once the pointer has moved a little, so that a double
// click still reaches the bar (a window manager move takes the pointer).
void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressPos_ = event->globalPosition().toPoint();
    dragOffset_ = pressPos_ - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (event->buttons() & Qt::LeftButton) && !dragging_ &&
        (event->globalPosition().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        pressed_ = false;
        QWindow* handle = window()->windowHandle();
        if (!window()->isMaximized() && handle && handle->startSystemMove()) return;
        dragging_ = !window()->isMaximized();  // no window manager move: follow the pointer ourselves
    }
    if (dragging_ && (event->buttons() & Qt::LeftButton)) window()->move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    pressed_ = false;
    dragging_ = false;
    emit maximiseToggleRequested();
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

void CaptionBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;  // nothing in the bar
    QWidget::keyPressEvent(event);
}

void CaptionBar::closeEvent(QCloseEvent* event) {
    event->ignore();  // the bar stays; the main window decides
    onQuit();
}

}  // namespace lexaro
