#include "PasswordPrompt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimerEvent>

#include "DocumentProbe.h"
#include "ShellPrompts.h"

namespace lexaro {

namespace {
// Without the skin's background picture the prompt draws its own, this size.
constexpr int kPlainWidth = 430;
constexpr int kPlainHeight = 150;
constexpr int kErrEncrypted = 4;
}  // namespace

PasswordPrompt::PasswordPrompt(const QString& sourcePath, const QString& fileName, const QString& sizeText,
                           const QString& backgroundPath, QWidget* anchor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      sourcePath_(sourcePath),
      fileName_(fileName),
      sizeText_(sizeText),
      background_(backgroundPath),
      anchor_(anchor) {
    setObjectName("decryptPrompt");
    setModal(true);
    setWindowTitle("Password for \u201c" + fileName + "\u201d");
    setAccessibleName(windowTitle());
    fullWidth_ = background_.isNull() ? kPlainWidth : background_.width();
    fullHeight_ = background_.isNull() ? kPlainHeight : background_.height();

    instruction = new QLabel(this);
    instruction->setObjectName("instruction");
    instruction->setGeometry(180, 6, 225, 34);
    instruction->setWordWrap(true);
    instruction->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    instruction->setText("This PDF is protected. Type the password that opens it:");
    instruction->hide();
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setAccessibleName("Password for " + fileName);
    passwordEdit->setGeometry(180, 88, 225, 24);
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cancel");
    cancelButton->setGeometry(245, 118, 76, 26);
    cancelButton->setAutoDefault(false);
    finishButton = new QPushButton("Finish", this);
    finishButton->setObjectName("finish");
    finishButton->setGeometry(329, 118, 76, 26);
    finishButton->setDefault(true);
    passwordEdit->hide();
    cancelButton->hide();
    finishButton->hide();
    finishButton->setEnabled(false);
    connect(finishButton, &QPushButton::clicked, this, &PasswordPrompt::onFinish);
    connect(cancelButton, &QPushButton::clicked, this, &PasswordPrompt::onCancel);

    resize(fullWidth_, 1);
    slideTimer_.start(20, this);
    enableTimer_.start(100, this);
}

QString PasswordPrompt::password() const { return passwordEdit->text(); }

void PasswordPrompt::showEvent(QShowEvent* event) {
    placeUnder(anchor_);
    QDialog::showEvent(event);
}

void PasswordPrompt::placeUnder(QWidget* anchor) {
    if (!anchor) return;
    const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    move(bottomLeft.x() + (anchor->width() - fullWidth_) / 2, bottomLeft.y());
}

void PasswordPrompt::timerEvent(QTimerEvent* event) {
    if (event->timerId() == slideTimer_.timerId()) {
        currentHeight_ += fullHeight_ / 5;
        if (currentHeight_ > fullHeight_) {
            instruction->show();
            passwordEdit->show();
            passwordEdit->setFocus();
            cancelButton->show();
            finishButton->show();
            currentHeight_ = fullHeight_;
            opened_ = true;
            slideTimer_.stop();
        }
        resize(fullWidth_, std::max(1, currentHeight_));
        update();
    } else if (event->timerId() == enableTimer_.timerId()) {
        finishButton->setEnabled(!passwordEdit->text().trimmed().isEmpty());
    } else {
        QDialog::timerEvent(event);
    }
}

void PasswordPrompt::paintEvent(QPaintEvent*) {
    if (fileName_.isEmpty() || sizeText_.isEmpty()) return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!background_.isNull()) {
        p.drawPixmap(rect(), background_);
    } else {
        // A padlock and a frame in place of the skin's picture.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(216, 220, 224));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(QColor(120, 130, 140), 6));
        p.drawArc(QRectF(70, 26, 50, 50), 0, 180 * 16);
        p.drawLine(QPointF(70, 51), QPointF(70, 60));
        p.drawLine(QPointF(120, 51), QPointF(120, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 130, 140));
        p.drawRoundedRect(QRectF(58, 58, 74, 58), 6, 6);
    }
    if (!opened_) return;
    QFont f("Arial Rounded MT Bold");
    f.setPointSize(10);
    p.setFont(f);
    const QRect nameRect(QPoint(180, 40), QPoint(405, 56));
    const QRect sizeRect(QPoint(180, 64), QPoint(405, 80));
    p.setPen(Qt::black);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(fileName_, Qt::ElideRight, nameRect.width()));
    p.setPen(QColor(128, 128, 128));
    p.drawText(sizeRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(sizeText_, Qt::ElideRight, sizeRect.width()));
}

// Closing from outside (the window manager) counts as Cancel.
void PasswordPrompt::closeEvent(QCloseEvent* event) {
    event->ignore();
    onCancel();
}

void PasswordPrompt::reject() { onCancel(); }

void PasswordPrompt::stopTimers() {
    slideTimer_.stop();
    enableTimer_.stop();
}

void PasswordPrompt::onFinish() {
    const PdfProbe probe = probePdf(sourcePath_, password());
    if (probe.errorCode == kErrEncrypted) {
        prompts().inform(this, "Lexaro", "The password for \u201c" + fileName_ + "\u201d is not correct. Please try again.",
                         PromptIcon::Error);
        // The next try starts from an empty field, not after the wrong text.
        instruction->setText("That password is not correct. Type it again:");
        instruction->setStyleSheet("color: rgb(196,43,28);");
        passwordEdit->clear();
        passwordEdit->setFocus();
        return;  // another try
    }
    pageCountText_ = probe.errorCode == 0 ? QString::number(probe.pageCount) : QString();
    stopTimers();
    done(QDialog::Accepted);
}

void PasswordPrompt::onCancel() {
    stopTimers();
    done(QDialog::Rejected);
}

}  // namespace lexaro
