#pragma once

#include <functional>
#include <string>

namespace lexaro {

// Where the engine's few user-facing messages go. The desktop program shows a
// message box; the command-line converter prints to stderr (the default).
using MessageHandler = std::function<void(const std::string& caption, const std::string& text)>;

void SetMessageHandler(MessageHandler handler);
void ShowMessage(const std::string& caption, const std::string& text);

}  // namespace lexaro
