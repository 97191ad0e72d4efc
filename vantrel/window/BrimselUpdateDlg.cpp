#include "BrimselUpdateDlg.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "Manifest.h"
#include "ProcessControl.h"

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

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(rect);
  return label;
}

}  // namespace

CBrimsel_UpdateDlg::CBrimsel_UpdateDlg(const LaunchArguments& args, QWidget* parent)
    : QDialog(parent), m_args(args), m_tempFolder(QDir::tempPath()) {
  qRegisterMetaType<CVantreler>("vantrel::CVantreler");
  qRegisterMetaType<DownloadProgress>("vantrel::DownloadProgress");
  qRegisterMetaType<DownloadResult>("vantrel::DownloadResult");

  setWindowTitle(m_args.m_strAppName + QStringLiteral(" - Vantrel"));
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
  ClearBuffer();
  DrawLeftPanel();
  CreateControls();

  connect(this, &CBrimsel_UpdateDlg::checkDone, this, &CBrimsel_UpdateDlg::OnCheckDone, Qt::QueuedConnection);
  connect(this, &CBrimsel_UpdateDlg::downloadProgressed, this, &CBrimsel_UpdateDlg::OnDownloadProgress,
          Qt::QueuedConnection);
  connect(this, &CBrimsel_UpdateDlg::downloadDone, this, &CBrimsel_UpdateDlg::OnDownloadDone, Qt::QueuedConnection);
}

CBrimsel_UpdateDlg::~CBrimsel_UpdateDlg() { StopWorker(); }

void CBrimsel_UpdateDlg::CreateControls() {
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancel"));
  m_cancel->setGeometry(420, 260, 75, 22);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  m_update = new QPushButton(QStringLiteral("Update"), this);
  m_update->setObjectName(QStringLiteral("update"));
  m_update->setGeometry(160, 260, 75, 22);
  connect(m_update, &QPushButton::clicked, this, &CBrimsel_UpdateDlg::OnUpdate);

  m_install = new QPushButton(QStringLiteral("Install and Relaunch"), this);
  m_install->setObjectName(QStringLiteral("install"));
  m_install->setGeometry(250, 260, 150, 22);
  connect(m_install, &QPushButton::clicked, this, &CBrimsel_UpdateDlg::OnInstall);

  m_loading = MakeLabel(this, "loading", QString(), QRect(180, 20, 16, 16));
  m_loadingMovie = new QMovie(QStringLiteral(":/vantrel/loading.gif"), QByteArray(), this);
  m_loading->setMovie(m_loadingMovie);
  m_loadingMovie->start();
  m_checkingText = MakeLabel(this, "checking", QStringLiteral("Checking For Updates..."), QRect(210, 22, 200, 16));

  m_releaseHeading = MakeLabel(this, "releaseHeading",
                               QStringLiteral("New Release Of ") + m_args.m_strAppName + QStringLiteral(":"),
                               QRect(160, 10, 335, 16));  // wide enough for long product names
  m_version = MakeLabel(this, "version", QString(), QRect(180, 30, 200, 16));
  m_whatIsNew = MakeLabel(this, "whatIsNew", QStringLiteral("What is new:"), QRect(160, 60, 100, 16));
  m_notes = new QPlainTextEdit(this);
  m_notes->setObjectName(QStringLiteral("notes"));
  m_notes->setReadOnly(true);
  m_notes->setGeometry(160, 80, 335, 150);

  m_downloadHeading = MakeLabel(this, "downloadHeading", QStringLiteral("Downloading..."), QRect(160, 10, 200, 16));
  m_totalProgress = MakeLabel(this, "totalProgress", QStringLiteral("Total Progress:"), QRect(160, 40, 100, 16));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("progress"));
  m_progress->setGeometry(160, 70, 340, 10);
  m_progress->setTextVisible(false);
  m_speedLabel = MakeLabel(this, "speedLabel", QStringLiteral("Current Speed:"), QRect(160, 120, 200, 16));
  m_remainLabel = MakeLabel(this, "remainLabel", QStringLiteral("Remain Time:"), QRect(160, 180, 200, 16));

  ShowOnly({});
}

void CBrimsel_UpdateDlg::SetTempFolder(const QString& folder) {
  m_tempFolder = folder;
  m_checker.SetTempFolder(folder);
}

void CBrimsel_UpdateDlg::SetCheckResult(int outcome, const CVantreler& checker) {
  m_nCheckResult = outcome;
  m_checker.m_strVersion = checker.m_strVersion;
  m_checker.m_strSetupUrl = checker.m_strSetupUrl;
  m_checker.m_strFileUrl = checker.m_strFileUrl;
  m_checker.m_strNotes = checker.m_strNotes;
  m_checker.m_strDigest = checker.m_strDigest;
}

void CBrimsel_UpdateDlg::Start() {
  if (m_args.m_nShowUI != 0) {
    SetView(View::Checking);
    StopWorker();
    const LaunchArguments args = m_args;
  const QString tempFolder = m_tempFolder;
  m_worker = QThread::create([this, args, tempFolder]() { CheckThread(args, tempFolder); });
    m_worker->start();
  } else {
    SetView(View::NewRelease);
  }
}

void CBrimsel_UpdateDlg::CheckThread(const LaunchArguments& args, const QString& tempFolder) {
  CVantreler checker;
  checker.SetTempFolder(tempFolder);
  checker.SetCancelFlag(&m_cancelWorker);
  const int outcome = checker.CheckForUpdate(args.m_strBaseUrl, args.m_strCurVersion, args.m_strManifestName);
  emit checkDone(outcome, checker);
}

void CBrimsel_UpdateDlg::OnCheckDone(int outcome, const CVantreler& checker) {
  SetCheckResult(outcome, checker);
  SetView(IsNewRelease(outcome) ? View::NewRelease : View::NoRelease);
}

void CBrimsel_UpdateDlg::OnUpdate() {
  if (!IsNewRelease(m_nCheckResult) || m_view != View::NewRelease) return;
  SetView(View::Downloading);
  StopWorker();
  // The worker gets a copy of everything it needs and reads nothing else.
  DownloadRequest request;
  request.outcome = m_nCheckResult;
  request.url = m_nCheckResult == CHECK_FILE_UPDATE ? m_checker.m_strFileUrl : m_checker.m_strSetupUrl;
  request.appPath = m_args.m_strAppPath;
  request.tempFolder = m_tempFolder;
  request.digest = m_checker.m_strDigest;
  request.cancel = &m_cancelWorker;
  m_worker = QThread::create([this, request]() { DownloadThread(request); });
  m_worker->start();
}

void CBrimsel_UpdateDlg::DownloadThread(const DownloadRequest& request) {
  const DownloadResult result =
      DownloadUpdate(request, [this](const DownloadProgress& progress) { emit downloadProgressed(progress); });
  emit downloadDone(result);
}

void CBrimsel_UpdateDlg::OnDownloadProgress(const DownloadProgress& progress) {
  if (m_view != View::Downloading) return;
  DrawArea(kTotalArea, progress.totalText);
  DrawArea(kDownloadedArea, progress.downloadedText);
  DrawArea(kPercentArea, progress.percentText);
  if (progress.speedChanged) {
    DrawArea(kSpeedArea, progress.speedText);
    DrawArea(kTimeArea, progress.timeText);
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

void CBrimsel_UpdateDlg::OnDownloadDone(const DownloadResult& result) {
  if (result.ok) {
    m_strDownloadPath = result.path;
    if (m_progress->maximum() == 0) {
      m_progress->setRange(0, 1);
      m_progress->setValue(1);
    }
    SetView(View::Downloaded);
  } else {
    m_strDownloadPath.clear();
    SetView(View::DownloadError);
  }
}

void CBrimsel_UpdateDlg::OnInstall() {
  if (m_view != View::Downloaded) return;
  if (m_nCheckResult == CHECK_FILE_UPDATE) {
    QString error;
    if (!ReplaceAndRelaunch(m_args.m_strAppPath, m_args.m_strAppFileName, m_strDownloadPath, &error)) {
      QMessageBox::critical(this, windowTitle(), error);
      return;
    }
  } else if (m_nCheckResult == CHECK_SETUP_UPDATE) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_strDownloadPath));
  }
  accept();
}

void CBrimsel_UpdateDlg::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void CBrimsel_UpdateDlg::ShowOnly(std::initializer_list<QWidget*> visible) {
  QWidget* const all[] = {m_update, m_install, m_loading, m_checkingText, m_releaseHeading, m_version,
                          m_whatIsNew, m_notes, m_downloadHeading, m_totalProgress, m_progress,
                          m_speedLabel, m_remainLabel};
  for (QWidget* widget : all) widget->setVisible(std::find(visible.begin(), visible.end(), widget) != visible.end());
  m_cancel->setVisible(true);
}

void CBrimsel_UpdateDlg::SetView(View view) {
  m_view = view;
  switch (view) {
    case View::None:
      break;
    case View::Checking:
      ShowOnly({m_loading, m_checkingText});
      break;
    case View::NoRelease:
      ShowOnly({});
      ClearBuffer();
      DrawPicture(m_noReleasePic, QRect(200, 80, 280, 60));
      DrawLeftPanel();
      break;
    case View::NewRelease:
      m_version->setText(m_checker.m_strVersion);
      m_notes->setPlainText(NotesForDisplay(m_checker.m_strNotes));
      m_loadingMovie->stop();
      ShowOnly({m_update, m_version, m_whatIsNew, m_notes, m_releaseHeading});
      break;
    case View::Downloading:
      m_downloadHeading->setText(QStringLiteral("Downloading..."));
      m_progress->setRange(0, 1000);
      m_progress->setValue(0);
      ShowOnly({m_downloadHeading, m_totalProgress, m_speedLabel, m_remainLabel, m_progress});
      break;
    case View::Downloaded:
      m_downloadHeading->setText(QStringLiteral("Download Successful!"));
      ShowOnly({m_downloadHeading, m_totalProgress, m_progress, m_install});
      ClearArea(kSpeedArea);
      ClearArea(kTimeClearArea);
      break;
    case View::DownloadError:
      ShowOnly({});
      ClearBuffer();
      DrawPicture(m_errorPic, QRect(200, 80, 280, 60));
      DrawLeftPanel();
      break;
  }
  update();
  emit viewChanged(view);
}

void CBrimsel_UpdateDlg::ClearBuffer() { m_back.fill(kBackground); }

void CBrimsel_UpdateDlg::DrawLeftPanel() { DrawPicture(m_leftPic, QRect(0, 0, 152, 292)); }

void CBrimsel_UpdateDlg::DrawPicture(const QImage& picture, const QRect& where) {
  if (picture.isNull()) return;
  QPainter painter(&m_back);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(where, picture);
}

void CBrimsel_UpdateDlg::ClearArea(const QRect& area) {
  QPainter painter(&m_back);
  painter.fillRect(area, kBackground);
}

void CBrimsel_UpdateDlg::DrawArea(const QRect& area, const QString& text) {
  QPainter painter(&m_back);
  painter.fillRect(area, kBackground);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(kText);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CBrimsel_UpdateDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_back);
}

void CBrimsel_UpdateDlg::StopWorker() {
  if (!m_worker) return;
  m_cancelWorker = true;
  m_worker->wait();
  delete m_worker;
  m_worker = nullptr;
  m_cancelWorker = false;
}

void CBrimsel_UpdateDlg::closeEvent(QCloseEvent* event) {
  StopWorker();
  QDialog::closeEvent(event);
}

void CBrimsel_UpdateDlg::reject() {
  StopWorker();
  QDialog::reject();
}
