#include "SkinEdit.h"

#include <QLineEdit>

namespace lexaro {

void skinLineEdit(QLineEdit* edit) {
    edit->setStyleSheet(
        "QLineEdit { border: 1px solid rgb(208,213,221); border-radius: 6px; padding: 2px 8px;"
        " background: white; color: rgb(34,38,46); selection-background-color: rgb(45,108,223); }"
        "QLineEdit:hover { border-color: rgb(170,184,206); }"
        "QLineEdit:focus { border-color: rgb(45,108,223); }"
        "QLineEdit:disabled { background: rgb(246,247,249); border-color: rgb(227,230,234);"
        " color: rgb(150,157,168); }");
}

}  // namespace lexaro
