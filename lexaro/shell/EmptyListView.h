#pragma once

#include <QWidget>

class QLabel;
class QAbstractButton;

namespace lexaro {

// Shown in place of the file list while the list is empty.
class EmptyListView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyListView(QWidget* parent = nullptr);
    void setTextColour(const QColor& colour);
    QAbstractButton* addFiles;  // picture button "Add files..."

signals:
    void addFilesClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* dragText_;
    QLabel* orText_;
    QColor textColour_{111, 111, 111};
};

}  // namespace lexaro
