#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <atomic>

#include "LaunchArguments.h"
#include "UpdateDownload.h"
#include "Manifest.h"
#include "UpdateChecker.h"
#include "UpdateSettings.h"

class QLabel;
class QMovie;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

// Vantrel's only window: checking, no release, new release, downloading,
// downloaded and download error. Workers never touch it; they send their
// results and progress through queued signals, and only this thread draws.
class UpdateWindow : public QDialog {
  Q_OBJECT
 public:
  enum class View { None, Checking, NoRelease, NewRelease, Downloading, Downloaded, DownloadError };

  explicit UpdateWindow(const vantrel::LaunchArguments& args, QWidget* parent = nullptr);
  ~UpdateWindow() override;

  // A silent start hands over the check it already made.
  void setCheckResult(int outcome, const vantrel::Manifest& release, const QString& reason = QString());
  // Chooses the first view: the shown check when the show flag is set,
  // otherwise the new release found by the silent check.
  void start();

  View currentView() const { return m_view; }
  int checkResult() const { return m_checkResult; }
  QString downloadPath() const { return m_downloadPath; }
  // The text that says what happened, shown under the no-release and error views.
  QString message() const;
  const QImage& backBuffer() const { return m_back; }
  // The release key, folders and time-outs; from the application folder by default.
  void setSettings(const vantrel::UpdateSettings& settings) { m_settings = settings; }

 public slots:
  void onUpdate();
  void onInstall();
  // Brings the window to the front when a second updater asks for it.
  void bringToFront();

 signals:
  void viewChanged(UpdateWindow::View view);
  // From the workers to this thread.
  void checkDone(int outcome, const vantrel::Manifest& release, const QString& reason);
  void downloadProgressed(const vantrel::DownloadProgress& progress);
  void downloadDone(const vantrel::DownloadResult& result);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void createControls();
  void setView(View view);
  void showOnly(std::initializer_list<QWidget*> visible);
  void drawLeftPanel();
  void drawPicture(const QImage& picture, const QRect& where);
  void drawArea(const QRect& area, const QString& text);
  void clearArea(const QRect& area);
  void clearBuffer();

  void runCheck(const vantrel::LaunchArguments& args, const vantrel::UpdateSettings& settings);
  void runDownload(const vantrel::DownloadRequest& request);
  void onCheckDone(int outcome, const vantrel::Manifest& release, const QString& reason);
  void installProgramUpdate();
  void startInstaller();
  void showMessage(const QString& text, const QRect& where);
  void onDownloadProgress(const vantrel::DownloadProgress& progress);
  void onDownloadDone(const vantrel::DownloadResult& result);
  void stopWorker();

  vantrel::LaunchArguments m_args;
  vantrel::Manifest m_release;
  int m_checkResult = vantrel::CHECK_NONE;
  QString m_downloadPath;
  vantrel::UpdateSettings m_settings;
  QString m_checkReason;
  View m_view = View::None;

  QImage m_back;
  QImage m_leftPic, m_noReleasePic, m_errorPic;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_update = nullptr;
  QPushButton* m_install = nullptr;
  QLabel* m_loading = nullptr;
  QMovie* m_loadingMovie = nullptr;
  QLabel* m_checkingText = nullptr;
  QLabel* m_releaseHeading = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_whatIsNew = nullptr;
  QPlainTextEdit* m_notes = nullptr;
  QLabel* m_downloadHeading = nullptr;
  QLabel* m_totalProgress = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_speedLabel = nullptr;
  QLabel* m_remainLabel = nullptr;
  QLabel* m_message = nullptr;

  QThread* m_worker = nullptr;
  std::atomic_bool m_cancelWorker{false};
};
