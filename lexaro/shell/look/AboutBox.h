#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lexaro {

// The About box: brand picture, product name, "Version:" with the product
// version, the maker's notice and OK. OK, Enter, Escape and the close box
// close it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_NAME = 1038, IDC_VERSION = 1037, IDC_NOTICE = 1041, IDC_OK = 1000 };

    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* versionLine() const { return version_; }
    QLabel* nameLine() const { return name_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* name_;
    QLabel* version_;
    QLabel* notice_;
    QPushButton* ok_;
};

}  // namespace lexaro
