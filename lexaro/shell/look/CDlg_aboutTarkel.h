#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lexaro {

// The About box: brand picture, product name, "Version:" with the product
// version, the maker's notice and OK. Escape does nothing; OK, Enter and
// the close box close it.
class CDlg_aboutTarkel : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_NAME = 1038, IDC_VERSION = 1037, IDC_NOTICE = 1041, IDC_OK = 1000 };

    explicit CDlg_aboutTarkel(QWidget* parent = nullptr);

    QLabel* VersionLine() const { return version_; }
    QLabel* NameLine() const { return name_; }
    QPushButton* OkButton() const { return ok_; }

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
