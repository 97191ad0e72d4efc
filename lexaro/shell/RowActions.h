#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;
class QWidget;

namespace lexaro {

class FileList;

// The current row's icons (open the PDF, open the Word document, show it in
// its folder, remove the row) as named buttons for assistive tools: they lie
// over the icons, draw nothing and let the pointer through to the row, which
// draws the icons and takes their clicks; pressed through the accessibility
// interface they do what the icons do.
class RowActions : public QObject {
public:
    // host: the window the list lies in (the buttons are its children, so
    // that they appear in its accessibility tree beside the list).
    RowActions(FileList* list, QWidget* host);

    // Follows the current row: its place, its file and whether it has output.
    void place();
    const QList<QAbstractButton*>& buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileList* list_;
    QWidget* host_;
    QList<QAbstractButton*> buttons_;
};

}  // namespace lexaro
