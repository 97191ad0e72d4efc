/*
 * Keeps fontconfig's answers in memory and in a tab-separated text file, so that a repeated
 * question needs no new query. load() reads the file, and parse() takes it only when it is
 * complete and its key, age and path states all hold. table(), family() and face() look in memory
 * first and call ask on a miss; the first new answer makes learned() record the watched paths, and
 * save() writes the whole set back. One mutex guards the shared state, but ask runs outside it.
 * load() belongs before the first question, because a rejected file also empties what memory
 * holds.
 */
#include "text/FontAnswerCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "job/Paths.h"

namespace lexaro {

namespace {

// parse() compares the first line with this text exactly, so a change of the line layout needs a
// change here too; otherwise files in the earlier layout would be read by the new rules.
const char kHeader[] = "lexaro font answers 1";
// In seconds: 86400, compared with the difference of two time_t values.
constexpr std::time_t kMaxAge = 24 * 60 * 60;
constexpr std::size_t kMaxFileSize = 4 << 20;

// Stored fields are separated by tabs and lines by newlines, so no field
// may hold either; an answer that does is kept for this process only.
bool Storable(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }

// Empty fields are kept, also at the end: "family", a query and an empty answer still give three
// fields, so a stored "nothing found" passes parse()'s field count. The result has at least one
// field, which makes f[0] valid for an empty line.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The two letters a face's style is stored as.
std::string StyleCode(bool bold, bool italic) { return {bold ? 'b' : 'r', italic ? 'i' : 'u'}; }

// Accepts a number only when it fills the whole field: "12x" stops at the x and fails. errno is
// cleared first because strtoll reports overflow only through it and leaves an older value
// standing on success.
bool ParseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// The whole file, when it is a regular file of this user's that nobody else
// can write (not followed through a link).
bool ReadOwnFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // then read, even if the name is pointed elsewhere meanwhile. 022 is the write permission of
    // group and others.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                    (st.st_mode & 022) == 0 && ReadAllFrom(fd, text, kMaxFileSize);
    close(fd);
    return ok;
}

// Writes beside the target and renames over it, so a reader sees either the old file or the new
// one, not a half-written one. The process id in the name keeps two processes from writing into
// the same temporary file, and mode 0600 satisfies ReadOwnFile's permission check.
bool WriteReplacing(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, text.data(), text.size());
    // close() comes first so that the descriptor is released even after a failed write; its own
    // result counts because some file systems report write errors only then.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

FontAnswerCache::FontAnswerCache(std::string file, std::string key,
                                 std::function<std::vector<std::string>()> watchedPaths)
    : file_(std::move(file)), key_(std::move(key)), watchedPaths_(std::move(watchedPaths)) {}

// Two states are only compared for equality. The change time is included because it moves even
// when a tool sets the modification time back, and device and inode reveal a file replaced by
// another one. A missing path has a state too, so a file that appears later counts as a change.
std::string FontAnswerCache::PathState(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "-" : "?";
    // Three hex fields of at most 16 characters, five decimal ones of at most 20 and seven dots
    // make 155, plus the terminating zero.
    char state[160];
    std::snprintf(state, sizeof state, "%llx.%llx.%llx.%lld.%ld.%lld.%ld.%lld",
                  static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(st.st_mode), static_cast<long long>(st.st_mtim.tv_sec),
                  st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec,
                  static_cast<long long>(st.st_size));
    return state;
}

bool FontAnswerCache::load(std::time_t now) {
    std::string text;
    if (file_.empty() || !ReadOwnFile(file_, text)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // parse() fills the members as it goes, so a rejection halfway leaves partial answers that
    // have to be cleared below.
    if (parse(text, now)) return true;
    hasTable_ = false;
    table_.clear();
    families_.clear();
    faces_.clear();
    watches_.clear();
    watched_ = false;
    return false;
}

bool FontAnswerCache::parse(const std::string& text, std::time_t now) {
    if (text.empty() || text.back() != '\n') return false;
    bool ended = false, keyed = false, dated = false;
    // The row count announced by the "table" line. It is 0 until then, so a "font" line before it
    // is rejected, as is one too many; too few are caught after the loop.
    std::size_t tableRows = 0;
    std::size_t start = 0;
    for (std::size_t end; !ended && (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::vector<std::string> f = SplitFields(text.substr(start, end - start));
        const std::string& kind = f[0];
        long long number = 0;
        if (start == 0) {
            if (kind != kHeader || f.size() != 1) return false;
        } else if (kind == "key" && f.size() == 2) {
            if (f[1] != key_) return false;
            keyed = true;
        } else if (kind == "made" && f.size() == 2 && ParseNumber(f[1], number)) {
            // A clock set back makes the age unknowable: asked again.
            if (number > now || now - number > kMaxAge) return false;
            made_ = static_cast<std::time_t>(number);
            dated = true;
        } else if (kind == "watch" && f.size() == 3) {
            // The state comes before the path in the line. One changed path rejects the whole
            // file, since no answer records which paths it depended on.
            if (PathState(f[2]) != f[1]) return false;
            watches_.push_back({f[2], f[1]});
        } else if (kind == "table" && f.size() == 2 && ParseNumber(f[1], number) && number >= 0 && !hasTable_) {
            hasTable_ = true;
            tableRows = static_cast<std::size_t>(number);
        } else if (kind == "font" && f.size() == 3 && table_.size() < tableRows) {
            table_.push_back({f[1], f[2]});
        } else if (kind == "family" && f.size() == 3) {
            families_[f[1]] = f[2];
        } else if (kind == "face" && f.size() == 5 && f[2].size() == 2 && ParseNumber(f[3], number)) {
            faces_[{f[1], f[2]}] = InstalledFace{f[4], static_cast<int>(number)};
        } else if (kind == "end" && f.size() == 1) {
            ended = true;
        } else {
            return false;
        }
    }
    // Without watches nothing shows that the answers still hold.
    if (!ended || start != text.size() || !keyed || !dated || watches_.empty() || table_.size() != tableRows)
        return false;
    // Keeps learned() from taking a new snapshot: answers added later are saved under the stored
    // watches, which were just found unchanged.
    watched_ = true;
    return true;
}

std::string FontAnswerCache::serialise(std::time_t made) const {
    std::string text = std::string(kHeader) + "\nkey\t" + key_ + "\nmade\t" + std::to_string(made) + "\n";
    for (const Watch& watch : watches_) text += "watch\t" + watch.state + '\t' + watch.path + '\n';
    // The table is stored whole or not at all, because a missing row would make the count wrong on
    // reading. Families and faces stand alone, so a single one can be left out; it is then asked
    // again by the next process.
    bool tableStorable = hasTable_;
    for (const InstalledFont& font : table_)
        tableStorable = tableStorable && Storable(font.faceName) && Storable(font.matchName);
    if (tableStorable) {
        text += "table\t" + std::to_string(table_.size()) + '\n';
        for (const InstalledFont& font : table_) text += "font\t" + font.faceName + '\t' + font.matchName + '\n';
    }
    for (const auto& entry : families_)
        if (Storable(entry.first) && Storable(entry.second))
            text += "family\t" + entry.first + '\t' + entry.second + '\n';
    for (const auto& entry : faces_)
        if (Storable(entry.first.first) && Storable(entry.second.path))
            text += "face\t" + entry.first.first + '\t' + entry.first.second + '\t' +
                    std::to_string(entry.second.index) + '\t' + entry.second.path + '\n';
    return text + "end\n";
}

// Called with mutex_ held. The watchedPaths_ callback therefore must not call back into this
// cache, which would lock the same mutex twice.
void FontAnswerCache::learned() {
    unsaved_ = true;
    if (watched_) return;
    watched_ = true;
    for (const std::string& path : watchedPaths_ ? watchedPaths_() : std::vector<std::string>())
        if (Storable(path)) watches_.push_back({path, PathState(path)});
}

InstalledFontTable FontAnswerCache::table(const std::function<InstalledFontTable()>& ask) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hasTable_) return table_;
    }
    // Asked without the lock, so two threads may both ask; the first to store wins and both return
    // the stored table.
    InstalledFontTable asked = ask();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasTable_) {
        hasTable_ = true;
        table_ = asked;
        learned();
    }
    return table_;
}

std::string FontAnswerCache::family(const std::string& query, const std::function<std::string()>& ask) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = families_.find(query);
        if (found != families_.end()) return found->second;
    }
    std::string asked = ask();
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty answer is stored as well, so a family that was not found is not asked for again.
    // emplace leaves an existing entry alone, and only a real insertion counts as learned.
    const auto inserted = families_.emplace(query, std::move(asked));
    if (inserted.second) learned();
    return inserted.first->second;
}

InstalledFace FontAnswerCache::face(const std::string& family, bool bold, bool italic,
                                    const std::function<InstalledFace()>& ask) {
    // Each style is its own entry: bold upright is "bu", regular italic "ri".
    const std::pair<std::string, std::string> key(family, StyleCode(bold, italic));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = faces_.find(key);
        if (found != faces_.end()) return found->second;
    }
    InstalledFace asked = ask();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto inserted = faces_.emplace(key, std::move(asked));
    if (inserted.second) learned();
    return inserted.first->second;
}

bool FontAnswerCache::save(std::time_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!unsaved_ || file_.empty()) return true;
    if (watches_.empty()) return false;  // nothing could show the answers stale
    // A date taken over from the file is kept, so adding answers does not prolong the life of the
    // older ones beyond the day.
    if (made_ == 0) made_ = now;
    if (!WriteReplacing(file_, serialise(made_))) return false;
    // Cleared only after a successful write, so a later save() tries again.
    unsaved_ = false;
    return true;
}

}  // namespace lexaro
