#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <atomic>

#include "LaunchArguments.h"
#include "UpdateDownload.h"
#include "Vantreler.h"

class QLabel;
class QMovie;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

// Vantrel's only window: checking, no release, new release, downloading,
// downloaded and download error. Workers never touch it; they send their
// results and progress through queued signals, and only this thread draws.
class CBrimsel_UpdateDlg : public QDialog {
  Q_OBJECT
 public:
  enum class View { None, Checking, NoRelease, NewRelease, Downloading, Downloaded, DownloadError };

  explicit CBrimsel_UpdateDlg(const vantrel::LaunchArguments& args, QWidget* parent = nullptr);
  ~CBrimsel_UpdateDlg() override;

  // A silent start hands over the check it already made.
  void SetCheckResult(int outcome, const vantrel::CVantreler& checker);
  // Chooses the first view: the shown check when the show flag is set,
  // otherwise the new release found by the silent check.
  void Start();

  View CurrentView() const { return m_view; }
  int CheckResult() const { return m_nCheckResult; }
  QString DownloadPath() const { return m_strDownloadPath; }
  const QImage& BackBuffer() const { return m_back; }
  // The installer's folder; the user's temporary folder by default.
  void SetTempFolder(const QString& folder);

 public slots:
  void OnUpdate();
  void OnInstall();
  // Brings the window to the front when a second updater asks for it.
  void BringToFront();

 signals:
  void viewChanged(CBrimsel_UpdateDlg::View view);
  // From the workers to this thread.
  void checkDone(int outcome, const vantrel::CVantreler& checker);
  void downloadProgressed(const vantrel::DownloadProgress& progress);
  void downloadDone(const vantrel::DownloadResult& result);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void CreateControls();
  void SetView(View view);
  void ShowOnly(std::initializer_list<QWidget*> visible);
  void DrawLeftPanel();
  void DrawPicture(const QImage& picture, const QRect& where);
  void DrawArea(const QRect& area, const QString& text);
  void ClearArea(const QRect& area);
  void ClearBuffer();

  void CheckThread(const vantrel::LaunchArguments& args, const QString& tempFolder);
  void DownloadThread(const vantrel::DownloadRequest& request);
  void OnCheckDone(int outcome, const vantrel::CVantreler& checker);
  void OnDownloadProgress(const vantrel::DownloadProgress& progress);
  void OnDownloadDone(const vantrel::DownloadResult& result);
  void StopWorker();

  vantrel::LaunchArguments m_args;
  vantrel::CVantreler m_checker;
  int m_nCheckResult = vantrel::CHECK_NONE;
  QString m_strDownloadPath;
  QString m_tempFolder;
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

  QThread* m_worker = nullptr;
  std::atomic_bool m_cancelWorker{false};
};
