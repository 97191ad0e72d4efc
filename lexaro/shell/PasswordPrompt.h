#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lexaro {

// The password prompt: slides down out of the caption bar, takes a password
// and proves it by opening the document with Poppler.
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    // anchor: the caption bar the prompt slides out of (may be null).
    PasswordPrompt(const QString& sourcePath, const QString& fileName, const QString& sizeText,
                 const QString& backgroundPath, QWidget* anchor, QWidget* parent = nullptr);

    QString password() const;
    QString pageCountText() const { return pageCountText_; }
    bool opened() const { return opened_; }

    QLabel* instruction;  // what is asked, for which file; after a wrong try, that it was wrong
    QLineEdit* passwordEdit;
    QPushButton* cancelButton;
    QPushButton* finishButton;

    void reject() override;  // Escape: as Cancel

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onFinish();
    void onCancel();
    void stopTimers();
    void placeUnder(QWidget* anchor);

    QString sourcePath_;
    QString fileName_;
    QString sizeText_;
    QString pageCountText_;
    QPixmap background_;
    QWidget* anchor_;
    int fullWidth_;
    int fullHeight_;
    int currentHeight_ = 0;
    bool opened_ = false;
    QBasicTimer slideTimer_;   // timer 1
    QBasicTimer enableTimer_;  // timer 2
};

}  // namespace lexaro
