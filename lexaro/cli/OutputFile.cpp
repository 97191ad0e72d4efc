/*
 * Vets the target of -O before any conversion starts and delivers the finished .docx to it
 * afterwards. PrepareOutputFile refuses unsuitable targets and points the output folder at the
 * target's own folder, which lets PlaceAt finish with a plain rename inside one file system. For
 * -O - the job works in the folder from MakeStagingFolder instead, and SendToStandardOutput copies
 * the result out. Both delivery functions use up the .docx they are given, whether they succeed or
 * fail.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "job/Paths.h"

namespace lexaro {

namespace {

// RefusalOf compares this text with "a folder", so change the wording in both places together.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Empty when -O may replace what is at target; else what it is.
std::string Unreplaceable(const std::string& target) {
    struct stat st;
    // A failing lstat counts as nothing being there; if the path is unusable for another reason,
    // the rename in PlaceAt reports it.
    if (lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
    if (!S_ISLNK(st.st_mode)) return KindOf(st.st_mode);
    // A link is replaced, but one that leads to a device or a pipe (such as
    // /dev/stdout) means that thing, not a file.
    if (stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
    return std::string("a symbolic link to ") + KindOf(st.st_mode);
}

std::string RefusalOf(const std::string& target, const std::string& kind) {
    if (kind == "a folder") return target + " is a folder; -O takes a file name (-o takes a folder)";
    return target + " is " + kind + "; -O replaces only a regular file or a symbolic link" +
           " (-O - writes the .docx to standard output)";
}

}  // namespace

bool PrepareOutputFile(CliOptions& options, std::string& error) {
    if (ToStandardOutput(options)) {
        if (isatty(STDOUT_FILENO)) {
            error = "-O - writes the .docx to standard output, which is a terminal; redirect it to a file or a pipe";
            return false;
        }
        // The output folder stays as it was here; main sets it to the staging folder.
        return true;
    }
    const std::string kind = Unreplaceable(options.outputFile);
    if (!kind.empty()) {
        error = RefusalOf(options.outputFile, kind);
        return false;
    }
    struct stat target, source;
    // Device and inode identify the file however it is spelled, so a hard link or a symbolic link
    // to the PDF is refused too. Needs at least one entry in files.
    if (stat(options.outputFile.c_str(), &target) == 0 && stat(options.files.front().c_str(), &source) == 0 &&
        source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
        error = "-O " + options.outputFile + " would replace the PDF file itself";
        return false;
    }
    const std::string folder = FolderOf(options.outputFile);
    if (!folder.empty())
        options.outputFolder = folder;
    else
        options.outputFolder = options.outputFile.front() == '/' ? "/" : ".";
    return true;
}

bool PlaceAt(const std::string& docx, const std::string& target, std::string& error) {
    const std::string kind = Unreplaceable(target);
    if (kind.empty() && std::rename(docx.c_str(), target.c_str()) == 0) return true;
    // Saved at once, because the remove below may change errno.
    const int cause = errno;
    std::remove(docx.c_str());
    error = kind.empty() ? "the .docx could not be written as " + target + " (" + std::strerror(cause) + ")"
                         : RefusalOf(target, kind);
    return false;
}

std::string MakeStagingFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored in favour of /tmp.
    std::string pattern = WithSlash(tmp && tmp[0] == '/' ? tmp : "/tmp") + "lexaro-stdout-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern then holds the real folder
    // name.
    if (!mkdtemp(&pattern[0])) return std::string();
    return pattern;
}

bool SendToStandardOutput(const std::string& docx, std::string& error) {
    const int fd = ::open(docx.c_str(), O_RDONLY | O_CLOEXEC);
    std::remove(docx.c_str());  // the open descriptor keeps it readable
    if (fd < 0) {
        error = "the .docx could not be read back";
        return false;
    }
    // The copy bypasses stdio, so text still buffered there has to go out first to keep its place.
    std::fflush(stdout);
    char buffer[1 << 16];
    ssize_t n;
    bool sent = true;
    while (sent && (n = read(fd, buffer, sizeof buffer)) != 0) {
        // An interrupted read leaves sent true and is tried again; an empty file ends the loop at
        // once and counts as sent.
        if (n < 0 && errno == EINTR) continue;
        sent = n > 0 && WriteAll(STDOUT_FILENO, buffer, static_cast<size_t>(n));
    }
    // Taken before close, which may overwrite errno; used only when sent is false.
    const int cause = errno;
    ::close(fd);
    if (!sent) error = std::string("the .docx could not be written to standard output (") + std::strerror(cause) + ")";
    return sent;
}

}  // namespace lexaro
