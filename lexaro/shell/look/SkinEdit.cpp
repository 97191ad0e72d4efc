#include "SkinEdit.h"

#include <QLineEdit>
#include <QStyle>

namespace lexaro {

void skinLineEdit(QLineEdit* edit) {
    edit->setStyleSheet(
        "QLineEdit { border: 1px solid rgb(208,213,221); border-radius: 6px; padding: 2px 8px;"
        " background: white; color: rgb(34,38,46); selection-background-color: rgb(45,108,223); }"
        "QLineEdit:hover { border-color: rgb(170,184,206); }"
        "QLineEdit:focus { border-color: rgb(45,108,223); }"
        "QLineEdit[invalid=\"true\"] { border: 2px solid rgb(196,43,28); padding: 1px 7px; }"
        "QLineEdit:disabled { background: rgb(246,247,249); border-color: rgb(227,230,234);"
        " color: rgb(150,157,168); }");
}

void markLineEditInvalid(QLineEdit* edit, bool invalid) {
    if (edit->property("invalid").toBool() == invalid) return;
    edit->setProperty("invalid", invalid);
    // Style sheets read dynamic properties only when the widget is polished.
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
    edit->update();
}

}  // namespace lexaro
