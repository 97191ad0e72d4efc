#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace lexaro {

// Renders page 1 with MuPDF at zoom per cent (100: one pixel per point) onto
// white, with annotations; a null image when MuPDF cannot open, authenticate
// or draw it. Safe on any thread: each call has its own MuPDF context.
QImage renderFirstPage(const QByteArray& pathUtf8, const QByteArray& passwordUtf8, int zoom);

// Renders previews on one background thread so that the window never waits
// for MuPDF. Only the newest request is shown; older results are dropped.
class ThumbnailRenderer : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailRenderer(QObject* parent = nullptr);
    ~ThumbnailRenderer() override;

    void request(const QString& path, const QString& password);
    // Drops whatever is being rendered (the list became empty).
    void forget();
    // Waits until no request is pending or rendering (for tests and shutdown).
    bool waitIdle(int ms);

signals:
    // Only for the newest request, and only when a picture came out.
    void rendered(const QImage& image);

private:
    void renderPending();

    QThreadPool pool_;
    std::mutex mutex_;
    QString pendingPath_;
    QString pendingPassword_;
    bool pending_ = false;
    quint64 generation_ = 0;  // of the newest request
};

}  // namespace lexaro
