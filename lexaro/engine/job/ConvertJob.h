#pragma once

#include <memory>
#include <string>
#include <vector>

#include "job/ResultCodes.h"
#include "structure/DocumentStructure.h"

class PDFDoc;

namespace lexaro {

class TextDevice;
class PageGraphicsDevice;
struct ZipLibrary;

// The job's working folders below the output folder.
struct JobFolders {
    std::string outputFolder;
    std::string scratchRoot;
    std::string resultFolder;   // scratchRoot + "/PdfTransResult/"
    std::string packageFolder;  // scratchRoot + "/~LexaroFiles/"
    std::string imagesFolder;   // scratchRoot + "/PdfImages/"
};

JobFolders MakeJobFolders(const std::string& sourcePath, const std::string& outputFolder);
JobFolders FoldersBelow(const std::string& outputFolder, const std::string& scratchRoot);

// Why open failed, for messages that name the reason.
enum class OpenFailure {
    None,
    NotFound,
    NotPdf,
    Damaged,
    NeedsPassword,
    OutputFolder,
    Package,
};

const char* DescribeOpenFailure(OpenFailure failure);

// Turns one PDF file into one .docx: open, convertPage for each page, finish.
class ConvertJob {
public:
    explicit ConvertJob(const ZipLibrary& zip);
    ~ConvertJob();
    ConvertJob(const ConvertJob&) = delete;
    ConvertJob& operator=(const ConvertJob&) = delete;

    // The page count on success, -1 on any failure (see openFailure()).
    int open(const std::string& sourcePath, const std::string& configPath,
             const std::string& outputFolder, const std::string& password);
    // The pages the caller will convert, for links and outline entries: a
    // link to any other page stays plain text, an outline entry pointing
    // elsewhere is left out. Without this call every page counts.
    void setPages(const std::vector<int>& pages);
    // Converts one page; lastEntry marks the last entry of the page list, the
    // page that closes the document's final section.
    int convertPage(int page, bool lastEntry);
    // Zips and places the package; the .docx path, or empty when none was placed.
    std::string finish();
    void close();

    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    OpenFailure openFailure() const { return openFailure_; }
    const JobFolders& folders() const { return folders_; }
    const std::string& documentPartPath() const { return documentPartPath_; }

private:
    bool writePageContent(bool lastEntry);
    void clearPageLists();
    void removeWorkingFolders();
    int failOpen(OpenFailure failure);

    const ZipLibrary& zip_;
    std::string sourcePath_;
    std::unique_ptr<PDFDoc> doc_;
    int pageCount_ = 1;
    int currentPage_ = 1;
    std::unique_ptr<PageGraphicsDevice> graphicsDevice_;
    std::unique_ptr<TextDevice> textDevice_;
    JobFolders folders_;
    std::string documentPartPath_;
    bool scratchRootExisted_ = true;
    bool foldersCreated_ = false;
    OpenFailure openFailure_ = OpenFailure::None;
    DocumentStructure structure_;
};

// The output name's time suffix, "-[%Y-%m-%d %H-%M-%S]" in local time.
std::string TimeSuffix();

}  // namespace lexaro
