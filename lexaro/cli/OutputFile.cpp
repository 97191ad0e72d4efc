#include "OutputFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "job/Paths.h"

namespace lexaro {

bool PrepareOutputFile(CliOptions& options, std::string& error) {
    struct stat target, source;
    if (stat(options.outputFile.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            error = options.outputFile + " is a folder; -O takes a file name (-o takes a folder)";
            return false;
        }
        if (stat(options.files.front().c_str(), &source) == 0 && source.st_dev == target.st_dev &&
            source.st_ino == target.st_ino) {
            error = "-O " + options.outputFile + " would replace the PDF file itself";
            return false;
        }
    }
    const std::string folder = FolderOf(options.outputFile);
    if (!folder.empty())
        options.outputFolder = folder;
    else
        options.outputFolder = options.outputFile.front() == '/' ? "/" : ".";
    return true;
}

bool PlaceAt(const std::string& docx, const std::string& target) {
    if (std::rename(docx.c_str(), target.c_str()) == 0) return true;
    std::remove(docx.c_str());
    return false;
}

}  // namespace lexaro
