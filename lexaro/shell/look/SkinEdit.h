#pragma once

class QLineEdit;

namespace lexaro {

// Gives a text field the look of the skinned controls: a rounded frame in the
// border colour, the accent colour while it has the focus, a grey fill when
// disabled, a red frame while it is marked invalid.
void skinLineEdit(QLineEdit* edit);
// Marks a skinned field's text as wrong (red frame) or right.
void markLineEditInvalid(QLineEdit* edit, bool invalid);

}  // namespace lexaro
