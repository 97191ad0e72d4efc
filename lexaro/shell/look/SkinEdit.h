#pragma once

class QLineEdit;

namespace lexaro {

// Gives a text field the look of the skinned controls: a rounded frame in the
// border colour, the accent colour while it has the focus, a grey fill when
// disabled.
void skinLineEdit(QLineEdit* edit);

}  // namespace lexaro
