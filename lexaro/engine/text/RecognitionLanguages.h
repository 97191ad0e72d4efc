#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Tesseract's language names ("eng", "deu", "chi_sim") joined by '+'.

// The folder Tesseract reads its language data from.
std::string RecognitionDataFolder();

// The Debian package that installs a language's data: "tesseract-ocr-deu",
// "tesseract-ocr-chi-sim".
std::string RecognitionDataPackage(const std::string& language);

// Tesseract's name of a locale's language ("de_DE.UTF-8" gives "deu"); empty
// for "C", "POSIX" and languages it does not know.
std::string LocaleRecognitionLanguage(const std::string& locale);

// English, plus the language of the user's locale (LC_ALL, LC_MESSAGES,
// LANG) when its data is installed.
std::string DefaultRecognitionLanguages();

// Empty when every language of the list is well named and installed; else a
// message for the user that names the first fault (and the package to
// install for a missing language).
std::string CheckRecognitionLanguages(const std::string& languages);

}  // namespace lexaro
