#include "UpdateWindow.h"

#include <QCloseEvent>
#include <algorithm>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "Manifest.h"
#include "ProcessControl.h"
#include "ProgramInstall.h"
#include "UpdateMessages.h"

#include <sys/stat.h>

using namespace vantrel;

namespace {

const QColor kBackground(240, 240, 240);
const QColor kText(102, 92, 92);
constexpr int kClientWidth = 507;  // 513 x 320 with the frame
constexpr int kClientHeight = 292;

// Areas of the back buffer the download texts are drawn into.
const QRect kPercentArea(QPoint(260, 40), QPoint(299, 59));
const QRect kDownloadedArea(QPoint(360, 40), QPoint(419, 59));
const QRect kTotalArea(QPoint(420, 40), QPoint(499, 59));
const QRect kSpeedArea(QPoint(160, 140), QPoint(399, 179));
const QRect kTimeArea(QPoint(160, 200), QPoint(399, 219));
const QRect kTimeClearArea(QPoint(160, 200), QPoint(299, 219));
// Where the message label goes in the views that show one.
const QRect kNoReleaseMessageArea(200, 150, 280, 60);
const QRect kErrorHeadingArea(180, 30, 280, 30);
const QRect kErrorMessageArea(185, 70, 305, 150);
const QRect kBusyMessageArea(160, 120, 335, 60);

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(rect);
  return label;
}

}  // namespace

UpdateWindow::UpdateWindow(const LaunchArguments& args, QWidget* parent)
    : QDialog(parent), m_args(args), m_settings(UpdateSettings::forAppFolder(QFileInfo(args.appPath).absolutePath())) {
  qRegisterMetaType<Manifest>("vantrel::Manifest");
  qRegisterMetaType<DownloadProgress>("vantrel::DownloadProgress");
  qRegisterMetaType<DownloadResult>("vantrel::DownloadResult");

  setWindowTitle(m_args.appName + QStringLiteral(" - Vantrel"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(QStringLiteral(":/vantrel/icon.png")));
  setFixedSize(kClientWidth, kClientHeight);

  m_leftPic.load(QStringLiteral(":/vantrel/leftmainpic.png"));
  m_noReleasePic.load(QStringLiteral(":/vantrel/norelease.png"));
  m_errorPic.load(QStringLiteral(":/vantrel/errorpic.png"));

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kBackground);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::ButtonText, kText);
  setPalette(palette);

  m_back = QImage(kClientWidth, kClientHeight, QImage::Format_RGB32);
  clearBuffer();
  drawLeftPanel();
  createControls();

  connect(this, &UpdateWindow::checkDone, this, &UpdateWindow::onCheckDone, Qt::QueuedConnection);
  connect(this, &UpdateWindow::downloadProgressed, this, &UpdateWindow::onDownloadProgress,
          Qt::QueuedConnection);
  connect(this, &UpdateWindow::downloadDone, this, &UpdateWindow::onDownloadDone, Qt::QueuedConnection);
}

UpdateWindow::~UpdateWindow() { stopWorker(); }

void UpdateWindow::createControls() {
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancel"));
  m_cancel->setGeometry(420, 260, 75, 22);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_update = new QPushButton(QStringLiteral("Update"), this);
  m_update->setObjectName(QStringLiteral("update"));
  m_update->setGeometry(160, 260, 75, 22);
  connect(m_update, &QPushButton::clicked, this, &UpdateWindow::onUpdate);

  m_install = new QPushButton(QStringLiteral("Install and Relaunch"), this);
  m_install->setObjectName(QStringLiteral("install"));
  m_install->setGeometry(250, 260, 150, 22);
  connect(m_install, &QPushButton::clicked, this, &UpdateWindow::onInstall);

  m_loading = makeLabel(this, "loading", QString(), QRect(180, 20, 16, 16));
  m_loadingMovie = new QMovie(QStringLiteral(":/vantrel/loading.gif"), QByteArray(), this);
  m_loading->setMovie(m_loadingMovie);
  m_loadingMovie->start();
  m_checkingText = makeLabel(this, "checking", QStringLiteral("Checking For Updates..."), QRect(210, 22, 200, 16));

  m_releaseHeading = makeLabel(this, "releaseHeading",
                               QStringLiteral("New Release Of ") + m_args.appName + QStringLiteral(":"),
                               QRect(160, 10, 335, 16));  // wide enough for long product names
  m_version = makeLabel(this, "version", QString(), QRect(180, 30, 200, 16));
  m_whatIsNew = makeLabel(this, "whatIsNew", QStringLiteral("What is new:"), QRect(160, 60, 100, 16));
  m_notes = new QPlainTextEdit(this);
  m_notes->setObjectName(QStringLiteral("notes"));
  m_notes->setReadOnly(true);
  m_notes->setGeometry(160, 80, 335, 150);

  m_downloadHeading = makeLabel(this, "downloadHeading", QStringLiteral("Downloading..."), QRect(160, 10, 200, 16));
  m_totalProgress = makeLabel(this, "totalProgress", QStringLiteral("Total Progress:"), QRect(160, 40, 100, 16));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("progress"));
  m_progress->setGeometry(160, 70, 340, 10);
  m_progress->setTextVisible(false);
  m_speedLabel = makeLabel(this, "speedLabel", QStringLiteral("Current Speed:"), QRect(160, 120, 200, 16));
  m_remainLabel = makeLabel(this, "remainLabel", QStringLiteral("Remain Time:"), QRect(160, 180, 200, 16));
  m_message = makeLabel(this, "message", QString(), QRect(160, 150, 335, 90));
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  showOnly({});
}

void UpdateWindow::setCheckResult(int outcome, const Manifest& release, const QString& reason) {
  m_checkResult = outcome;
  m_release = release;
  m_checkReason = reason;
}

QString UpdateWindow::message() const { return m_message->isVisible() ? m_message->text() : QString(); }

void UpdateWindow::showMessage(const QString& text, const QRect& where) {
  m_message->setText(text);
  m_message->setGeometry(where);
  m_message->setVisible(true);
}

void UpdateWindow::start() {
  if (m_args.showFlag != 0) {
    setView(View::Checking);
    stopWorker();
    const LaunchArguments args = m_args;
    const UpdateSettings settings = m_settings;
    m_worker = QThread::create([this, args, settings]() { runCheck(args, settings); });
    m_worker->start();
  } else {
    setView(View::NewRelease);
  }
}

void UpdateWindow::runCheck(const LaunchArguments& args, const UpdateSettings& settings) {
  UpdateChecker checker(settings);
  checker.setCancelFlag(&m_cancelWorker);
  const int outcome = checker.checkForUpdate(args.baseUrl, args.currentVersion, args.manifestName, args.appPath);
  emit checkDone(outcome, checker.manifest(), checker.reason());
}

void UpdateWindow::onCheckDone(int outcome, const Manifest& release, const QString& reason) {
  setCheckResult(outcome, release, reason);
  setView(isNewRelease(outcome) ? View::NewRelease : View::NoRelease);
}

void UpdateWindow::onUpdate() {
  if (!isNewRelease(m_checkResult) || m_view != View::NewRelease) return;
  setView(View::Downloading);
  stopWorker();
  // The worker gets a copy of everything it needs and reads nothing else.
  DownloadRequest request;
  request.outcome = m_checkResult;
  request.url = m_checkResult == CHECK_FILE_UPDATE ? m_release.fileUrl : m_release.setupUrl;
  request.appPath = m_args.appPath;
  request.digest = m_release.digest;
  request.maxBytes = m_release.size;
  request.settings = m_settings;
  request.cancel = &m_cancelWorker;
  m_worker = QThread::create([this, request]() { runDownload(request); });
  m_worker->start();
}

void UpdateWindow::runDownload(const DownloadRequest& request) {
  const DownloadResult result =
      downloadUpdate(request, [this](const DownloadProgress& progress) { emit downloadProgressed(progress); });
  emit downloadDone(result);
}

void UpdateWindow::onDownloadProgress(const DownloadProgress& progress) {
  if (m_view != View::Downloading) return;
  drawArea(kTotalArea, progress.totalText);
  drawArea(kDownloadedArea, progress.downloadedText);
  drawArea(kPercentArea, progress.percentText);
  if (progress.speedChanged) {
    drawArea(kSpeedArea, progress.speedText);
    drawArea(kTimeArea, progress.timeText);
  }
  // The bar counts in thousandths so that any size fits its range.
  if (progress.total > 0) {
    m_progress->setRange(0, 1000);
    m_progress->setValue(static_cast<int>(qMin<qint64>(1000, progress.downloaded * 1000 / progress.total)));
  } else if (progress.total < 0) {
    m_progress->setRange(0, 0);
  }
  update();
}

void UpdateWindow::onDownloadDone(const DownloadResult& result) {
  if (result.ok) {
    m_downloadPath = result.path;
    if (m_progress->maximum() == 0) {
      m_progress->setRange(0, 1);
      m_progress->setValue(1);
    }
    setView(View::Downloaded);
  } else {
    m_downloadPath.clear();
    setView(View::DownloadError);
    showMessage(result.error, kErrorMessageArea);
  }
}

void UpdateWindow::onInstall() {
  if (m_view != View::Downloaded) return;
  if (m_checkResult == CHECK_FILE_UPDATE) installProgramUpdate();
  else if (m_checkResult == CHECK_SETUP_UPDATE) startInstaller();
}

void UpdateWindow::installProgramUpdate() {
  InstallRequest request;
  request.appPath = m_args.appPath;
  request.newPath = m_downloadPath;
  request.digest = m_release.digest;
  request.settings = m_settings;
  const InstallResult result = installProgram(request);
  if (result.ok) {
    accept();
  } else if (result.busy) {
    // The download stays; Install may be pressed again once the conversion is over.
    showMessage(result.error, kBusyMessageArea);
  } else {
    m_downloadPath.clear();
    setView(View::DownloadError);
    showMessage(result.error, kErrorMessageArea);
  }
}

void UpdateWindow::startInstaller() {
  // The installer was checked against the signed digest; it is started as a
  // program of its own, never through a shell or a file-type handler.
  qint64 pid = -1;
  QString error;
  const QByteArray path = QFile::encodeName(m_downloadPath);
  if (::chmod(path.constData(), 0700) == 0 && startProgram(m_downloadPath, {}, &pid, &error)) {
    accept();
    return;
  }
  setView(View::DownloadError);
  showMessage(installerSavedMessage(m_downloadPath), kErrorMessageArea);
}

void UpdateWindow::bringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void UpdateWindow::showOnly(std::initializer_list<QWidget*> visible) {
  QWidget* const all[] = {m_update, m_install, m_loading, m_checkingText, m_releaseHeading, m_version,
                          m_whatIsNew, m_notes, m_downloadHeading, m_totalProgress, m_progress,
                          m_speedLabel, m_remainLabel, m_message};
  for (QWidget* widget : all) widget->setVisible(std::find(visible.begin(), visible.end(), widget) != visible.end());
  m_cancel->setVisible(true);
}

void UpdateWindow::setView(View view) {
  m_view = view;
  switch (view) {
    case View::None:
      break;
    case View::Checking:
      showOnly({m_loading, m_checkingText});
      break;
    case View::NoRelease:
      showOnly({});
      clearBuffer();
      // The picture says "No new release found."; it fits only that case.
      if (m_checkResult == CHECK_UP_TO_DATE) drawPicture(m_noReleasePic, QRect(200, 80, 280, 60));
      else drawPicture(m_errorPic, kErrorHeadingArea);
      drawLeftPanel();
      showMessage(checkOutcomeMessage(m_checkResult, m_checkReason),
                  m_checkResult == CHECK_UP_TO_DATE ? kNoReleaseMessageArea : kErrorMessageArea);
      break;
    case View::NewRelease:
      m_version->setText(m_release.version);
      m_notes->setPlainText(notesForDisplay(m_release.notes));
      m_loadingMovie->stop();
      showOnly({m_update, m_version, m_whatIsNew, m_notes, m_releaseHeading});
      break;
    case View::Downloading:
      m_downloadHeading->setText(QStringLiteral("Downloading..."));
      m_progress->setRange(0, 1000);
      m_progress->setValue(0);
      showOnly({m_downloadHeading, m_totalProgress, m_speedLabel, m_remainLabel, m_progress});
      break;
    case View::Downloaded:
      m_downloadHeading->setText(QStringLiteral("Download Successful!"));
      showOnly({m_downloadHeading, m_totalProgress, m_progress, m_install});
      clearArea(kSpeedArea);
      clearArea(kTimeClearArea);
      break;
    case View::DownloadError:
      showOnly({});
      clearBuffer();
      drawPicture(m_errorPic, kErrorHeadingArea);
      drawLeftPanel();
      break;
  }
  update();
  emit viewChanged(view);
}

void UpdateWindow::clearBuffer() { m_back.fill(kBackground); }

void UpdateWindow::drawLeftPanel() { drawPicture(m_leftPic, QRect(0, 0, 152, 292)); }

void UpdateWindow::drawPicture(const QImage& picture, const QRect& where) {
  if (picture.isNull()) return;
  QPainter painter(&m_back);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(where, picture);
}

void UpdateWindow::clearArea(const QRect& area) {
  QPainter painter(&m_back);
  painter.fillRect(area, kBackground);
}

void UpdateWindow::drawArea(const QRect& area, const QString& text) {
  QPainter painter(&m_back);
  painter.fillRect(area, kBackground);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(kText);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void UpdateWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_back);
}

void UpdateWindow::stopWorker() {
  if (!m_worker) return;
  m_cancelWorker = true;
  m_worker->wait();
  delete m_worker;
  m_worker = nullptr;
  m_cancelWorker = false;
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
  stopWorker();
  QDialog::closeEvent(event);
}

void UpdateWindow::reject() {
  stopWorker();
  QDialog::reject();
}
