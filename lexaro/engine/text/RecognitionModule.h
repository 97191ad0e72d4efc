#pragma once

#include <string>

#include "text/RecognitionEngine.h"

namespace lexaro {

// The module file, installed in the program's folder.
constexpr const char kRecognitionModuleFile[] = "liblexaro-recognition.so";

// Opens the module at path and finds its entry point; null, with a message
// for the user naming what is missing, when either cannot be had.
NewRecognitionEngineFn OpenRecognitionModule(const std::string& path, std::string& error);

// Loads the module from folder (by default the running program's) once per
// process; thread-safe, the first call's folder counts, as does its outcome:
// a module that cannot be loaded gives every later call the same message.
NewRecognitionEngineFn LoadRecognitionModule(std::string& error, const std::string& folder = std::string());

}  // namespace lexaro
