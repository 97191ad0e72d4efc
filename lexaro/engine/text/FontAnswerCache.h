#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "text/FontMapping.h"
#include "text/FontconfigFamily.h"

namespace lexaro {

// What fontconfig answered, kept in a file of the user's cache so that the
// next process of this program need not start fontconfig (reading its
// configuration and font caches costs more than a short conversion). Stored
// answers are taken only while every watched file and folder (those
// fontconfig read, and the places its configuration could appear), the
// environment that steers it and the program itself are as they were when
// the answers were asked, and for at most a day. Thread-safe.
class FontAnswerCache {
public:
    // key: what must be equal for stored answers to hold (the program, the
    // environment). watchedPaths: the paths whose state decides whether
    // stored answers still hold; called once, right after the first answer
    // this process asks for, while fontconfig's view is the one answered.
    FontAnswerCache(std::string file, std::string key, std::function<std::vector<std::string>()> watchedPaths);

    // Takes the stored answers when the file is this user's, whole, made for
    // the same key less than a day ago and every watched path is unchanged.
    bool load(std::time_t now);

    // The installed-font table: stored, else the one ask builds.
    InstalledFontTable table(const std::function<InstalledFontTable()>& ask);
    std::string family(const std::string& query, const std::function<std::string()>& ask);
    InstalledFace face(const std::string& family, bool bold, bool italic, const std::function<InstalledFace()>& ask);

    // Writes every answer when this process asked for a new one (through a
    // temporary file renamed into place). True when nothing needed writing
    // or the file was written.
    bool save(std::time_t now);

    // The state of a path as the watch records it ("-" when it is missing).
    static std::string PathState(const std::string& path);

private:
    struct Watch {
        std::string path;
        std::string state;
    };

    void learned();
    bool parse(const std::string& text, std::time_t now);
    std::string serialise(std::time_t made) const;

    const std::string file_;
    const std::string key_;
    const std::function<std::vector<std::string>()> watchedPaths_;

    mutable std::mutex mutex_;
    bool hasTable_ = false;
    InstalledFontTable table_;
    std::map<std::string, std::string> families_;
    std::map<std::pair<std::string, std::string>, InstalledFace> faces_;  // key: family, style code
    std::vector<Watch> watches_;
    bool watched_ = false;  // watches_ describes what the answers were asked under
    bool unsaved_ = false;
    std::time_t made_ = 0;
};

}  // namespace lexaro
