#include "RowActions.h"

#include <QAbstractButton>
#include <QEvent>
#include <QScrollBar>

#include "FileList.h"

namespace lexaro {

namespace {

constexpr FileList::RowButton kRowButtons[] = {FileList::RowButton::PdfIcon, FileList::RowButton::OutputIcon,
                                               FileList::RowButton::SearchIcon, FileList::RowButton::Remove};

// Draws nothing: the row draws the icon underneath.
class IconStandIn : public QAbstractButton {
public:
    explicit IconStandIn(QWidget* parent) : QAbstractButton(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);  // the keys reach these through the row's menu
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

RowActions::RowActions(FileList* list, QWidget* host) : QObject(host), list_(list), host_(host) {
    for (FileList::RowButton kind : kRowButtons) {
        auto* button = new IconStandIn(host);
        button->setObjectName(QString("rowAction%1").arg(static_cast<int>(kind)));
        button->setText(FileList::buttonName(kind));
        button->setAccessibleName(FileList::buttonName(kind));
        connect(button, &QAbstractButton::clicked, list, [list, kind] {
            const int row = list->currentRow();
            if (row >= 0) list->runRowButton(row, kind);
        });
        buttons_ << button;
    }
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RowActions::place);
    connect(list, &FileList::fieldChanged, this, &RowActions::place);
    connect(list, &FileList::listChanged, this, &RowActions::place);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowActions::place);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    place();
}

bool RowActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show ||
        event->type() == QEvent::Hide)
        place();
    return QObject::eventFilter(watched, event);
}

void RowActions::place() {
    const int row = list_->currentRow();
    const bool shown = list_->isVisible() && row >= 0 && row < list_->rowCount();
    const QString file = shown ? list_->field(row, FileName) : QString();
    const bool converted = shown && !list_->field(row, OutputFile).trimmed().isEmpty();
    for (int i = 0; i < buttons_.size(); ++i) {
        QAbstractButton* button = buttons_[i];
        const QRect icon = shown ? list_->buttonRect(row, kRowButtons[i]) : QRect();
        const QRect inList = icon.intersected(list_->viewport()->rect());
        button->setVisible(shown && !inList.isEmpty());
        if (!button->isVisible()) continue;
        button->setGeometry(QRect(list_->viewport()->mapTo(host_, inList.topLeft()), inList.size()));
        button->setAccessibleDescription(file);
        const bool needsOutput = kRowButtons[i] == FileList::RowButton::OutputIcon ||
                                 kRowButtons[i] == FileList::RowButton::SearchIcon;
        button->setEnabled(!needsOutput || converted);
        button->raise();
    }
}

}  // namespace lexaro
