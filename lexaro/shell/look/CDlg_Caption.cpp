#include "CDlg_Caption.h"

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

#include "CDlg_aboutTarkel.h"
#include "CShadeButtonST.h"
#include "CSkinMenu.h"
#include "RenderManager.h"
#include "SkinPalette.h"
#include "UpdaterLaunch.h"

namespace lexaro {

namespace {

const QString kMenuFolder = "Res/Caption/menu/";

CDlg_Caption::UrlOpener& Opener() {
    static CDlg_Caption::UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

CShadeButtonST* MakeButton(QWidget* parent, const QString& folder, int id, const QString& tip) {
    auto* button = new CShadeButtonST(parent);
    button->SetBitmapFolder(folder, false);
    button->SizeToPicture();
    button->setObjectName(QString::number(id));
    button->setToolTip(tip);
    return button;
}

// An address written without a scheme is a web address.
QUrl WebAddress(const QString& address) {
    const QUrl url(address);
    if (!url.scheme().isEmpty()) return url;
    return QUrl("https://" + address);
}

}  // namespace

CDlg_Caption::CDlg_Caption(QWidget* mainWindow)
    : QWidget(mainWindow), links_(LinkSettings::Load()) {
    setObjectName("CDlg_Caption");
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

    option_ = MakeButton(this, "Res/Caption/Option", IDC_OPTION, tr("Menu"));
    min_ = MakeButton(this, "Res/Caption/Min", IDC_MIN, tr("Minimise"));
    close_ = MakeButton(this, "Res/Caption/Exit", IDC_CLOSE, tr("Close"));
    connect(option_, &QAbstractButton::clicked, this, &CDlg_Caption::ShowOptionsMenu);
    connect(min_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(close_, &QAbstractButton::clicked, this, &CDlg_Caption::OnQuit);
    LayoutButtons();
}

CDlg_Caption::~CDlg_Caption() = default;

void CDlg_Caption::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

QString CDlg_Caption::ManualPath() {
    return PicturePath("Res/Operation manual/manual.html");
}

std::unique_ptr<CSkinMenu> CDlg_Caption::BuildAppMenu() {
    auto menu = std::make_unique<CSkinMenu>(kMenuFolder, this);
    menu->AppendItem(ID_USER_MANUAL, "User Manual", kMenuFolder + "manual.png");
    menu->AppendItem(ID_TECHNICAL_SUPPORT, "Technical Support", kMenuFolder + "feedback.png");
    menu->AppendSeparator();
    menu->AppendItem(ID_CHECK_FOR_UPDATE, "Check For Update...", kMenuFolder + "update.png");
    menu->AppendItem(ID_VISIT_PRODUCT_PAGE, "Visit Product Page", kMenuFolder + "website.png");
    menu->AppendSeparator();
    menu->AppendItem(ID_FOLLOW_US, "Follow Us", kMenuFolder + "followus.png");
    menu->AppendItem(ID_ABOUT, "About Velmora", kMenuFolder + "about.png");
    menu->AppendItem(ID_QUIT, "Quit this App", kMenuFolder + "quit.png");
    return menu;
}

void CDlg_Caption::ShowOptionsMenu() {
    const auto menu = BuildAppMenu();
    const QPoint corner = option_->mapToGlobal(QPoint(0, option_->height() - 5));
    OnCommand(menu->Track(corner));
}

void CDlg_Caption::OnCommand(int id) {
    switch (id) {
    case ID_USER_MANUAL: OnUserManual(); break;
    case ID_TECHNICAL_SUPPORT: OnTechnicalSupport(); break;
    case ID_CHECK_FOR_UPDATE: OnCheckForUpdate(); break;
    case ID_VISIT_PRODUCT_PAGE: OnVisitProductPage(); break;
    case ID_FOLLOW_US: OnFollowUs(); break;
    case ID_ABOUT: OnAbout(); break;
    case ID_QUIT: OnQuit(); break;
    default: break;
    }
}

void CDlg_Caption::OnUserManual() {
    const QString manual = ManualPath();
    if (!QFileInfo(manual).isFile()) {
        QMessageBox::information(this, "Lexaro", "manual.chm file has not exist,please contact velmora");
        return;
    }
    OpenUrl(QUrl::fromLocalFile(manual));
}

void CDlg_Caption::OnTechnicalSupport() {
    QUrl mail;
    mail.setScheme("mailto");
    mail.setPath(links_.supportAddress);
    QUrlQuery query;
    query.addQueryItem("subject", "Hello");
    query.addQueryItem("Body", "This is a test");
    mail.setQuery(query);
    OpenUrl(mail);
}

void CDlg_Caption::OnCheckForUpdate() {
    LaunchUpdater(true);
}

void CDlg_Caption::OnVisitProductPage() {
    OpenUrl(WebAddress(links_.productSite));
}

void CDlg_Caption::OnFollowUs() {
    OpenUrl(WebAddress(links_.followUsPage));
}

void CDlg_Caption::OnAbout() {
    CDlg_aboutTarkel about(window());
    about.exec();
}

void CDlg_Caption::OnQuit() {
    window()->close();  // the main window's close handling decides
}

void CDlg_Caption::OpenUrl(const QUrl& url) {
    if (Opener()) Opener()(url);
}

void CDlg_Caption::LayoutButtons() {
    const int side = close_->width();
    const int y = (height() - close_->height()) / 2;
    close_->move(width() - 1 - close_->width(), y);
    min_->setGeometry(close_->x() - side, y, side, min_->height());
    option_->setGeometry(min_->x() - side, y, side, option_->height());
}

void CDlg_Caption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), skin::kCaptionFill);
    painter.setPen(skin::kBorder);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    RenderManager& cache = RenderManager::Instance();
    CImageEx* icon = cache.GetImage("Res/About/app.png");
    icon->Draw(painter, QRect(13, 5, 32, 32));
    cache.ReleaseImage(icon);
}

void CDlg_Caption::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void CDlg_Caption::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) return;
    // No window manager move available: follow the pointer ourselves.
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CDlg_Caption::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) window()->move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void CDlg_Caption::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void CDlg_Caption::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;  // nothing in the bar
    QWidget::keyPressEvent(event);
}

void CDlg_Caption::closeEvent(QCloseEvent* event) {
    event->ignore();  // the bar stays; the main window decides
    OnQuit();
}

}  // namespace lexaro
