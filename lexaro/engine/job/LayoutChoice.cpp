#include "job/LayoutChoice.h"

namespace lexaro {

bool ParseLayoutChoice(const std::string& text, LayoutChoice& choice) {
    if (text == "exact") {
        choice = LayoutChoice::Exact;
        return true;
    }
    if (text == "editable") {
        choice = LayoutChoice::Editable;
        return true;
    }
    return false;
}

LayoutChoice LayoutOfFormatKey(const std::string& key) {
    return key == "docx-flow" ? LayoutChoice::Editable : LayoutChoice::Exact;
}

}  // namespace lexaro
