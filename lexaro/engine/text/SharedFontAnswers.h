#pragma once

namespace lexaro {

class FontAnswerCache;

// The process's fontconfig answers, first read from the program's file in
// the user's cache folder when that folder is private and the answers still
// hold.
FontAnswerCache& SharedFontAnswers();

// Stores what this process had to ask fontconfig, for the next process.
void SaveFontAnswers();

}  // namespace lexaro
