#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job/PageRecognition.h"
#include "job/LayoutChoice.h"
#include "job/ResultCodes.h"
#include "job/WorkingFolder.h"
#include "structure/DocumentStructure.h"

class PDFDoc;

namespace lexaro {

class TextDevice;
class FontUsage;
class PageGraphicsDevice;
class XmlWriter;
class FlowDocument;
struct ZipLibrary;
class PopplerDocumentLock;

// The job's working folders, all inside its private working folder.
struct JobFolders {
    std::string outputFolder;
    std::string packageFolder;  // <working>/~LexaroFiles/
    std::string imagesFolder;   // <working>/PdfImages/
    std::string archivePath;    // <working>/package.zip, the .docx before it is placed
};

// The output folder a job writes into: the given one trimmed, or the PDF's own folder.
std::string OutputFolderFor(const std::string& sourcePath, const std::string& outputFolder);

// Why open failed, for messages that name the reason.
enum class OpenFailure {
    None,
    NotFound,
    NotRegular,
    NotPdf,
    NoPages,
    Damaged,
    NeedsPassword,
    OutputFolder,
    Package,
};

const char* DescribeOpenFailure(OpenFailure failure);

// Turns one PDF file into one .docx: open, convertPage for each page, finish.
// All working files live in a private folder inside the output folder that
// goes with the job, whichever way it ends.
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
    // page that closes the document's final section. kJobStopped, converting
    // nothing, once a stop signal came (see StopRequest.h) or the stop check
    // said so; a stopped page is left out, not failed.
    int convertPage(int page, bool lastEntry);
    // Zips the package and gives it a free name in the output folder; the
    // .docx path, or empty when none was placed (see finishFailure()): no
    // .docx is placed when no page was converted or any page failed.
    std::string finish();
    // Drops the document and the working folder without placing anything.
    void close();

    // One interpretation of each page feeds both devices (the default);
    // false draws the page once per device, the form the single pass must
    // match byte for byte.
    void setSinglePass(bool single) { singlePass_ = single; }
    // "report 2026-12-18 07-35-44.docx" (the time the file is placed) instead
    // of "report.docx".
    void setDatedName(bool dated) { datedName_ = dated; }
    // Words after the name that say what the file holds, for a file stopped
    // part-way: " (pages 1-83 of 300)" (see PartialNameNote).
    void setNameNote(const std::string& note) { nameNote_ = note; }

    // Asked while a page is drawn or read (the stop signal is asked as
    // well): true gives the page up where it is, so that a caller's stop
    // need not wait for a heavy page. Set before the first page.
    void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }

    // Text recognition of scanned pages (before open). The notice is called
    // with the page number as its recognition starts.
    void setRecognition(const RecognitionOptions& options) { recognitionOptions_ = options; }
    void setRecognitionNotice(std::function<void(int page)> notice) { recognitionNotice_ = std::move(notice); }
    // What recognition did with the page convertPage last converted.
    const PageRecognitionOutcome& lastRecognition() const { return lastRecognition_; }

    // Carries the faces the runs use in the package (where their licences
    // allow it), subset to the characters shown. Set before open.
    void setEmbedFonts(bool embed) { embedFonts_ = embed; }
    // After finish with fonts embedded: the faces left out, each "Name
    // (style): why".
    const std::vector<std::string>& fontsNotEmbedded() const { return fontsNotEmbedded_; }

    // The layout the pages are written in; set before the first page.
    void setLayout(LayoutChoice layout) { layout_ = layout; }

    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    int failedPages() const { return failedPages_; }
    OpenFailure openFailure() const { return openFailure_; }
    // Why finish placed nothing, for messages.
    const std::string& finishFailure() const { return finishFailure_; }
    // The cause of the first failed write into the output folder, in words;
    // empty while none failed. After it every page is refused (kJobFileError).
    const std::string& writeFailure() const { return writeFailure_; }
    const JobFolders& folders() const { return folders_; }
    const std::string& documentPartPath() const { return documentPartPath_; }

private:
    int displayPage(bool lastEntry);
    bool stopWanted() const;
    bool writePageContent(bool lastEntry, double pageWidth, double pageHeight);
    // False when a stop came while the page was being read.
    bool recognisePage(double pageWidth, double pageHeight, double pointsPerInch);
    void clearPageLists();
    // Frees the document and both devices: the zip's buffers then take the
    // room they held rather than adding to it.
    void releasePages();
    int failOpen(OpenFailure failure);
    std::string failFinish(const std::string& reason);
    // Keeps the cause of the first failed write; error is the errno it left.
    void noteWriteFailure(int error);

    const ZipLibrary& zip_;
    std::string sourcePath_;
    std::unique_ptr<PopplerDocumentLock> paramsLock_;  // held as long as doc_ lives
    std::unique_ptr<PDFDoc> doc_;
    int pageCount_ = 1;
    int currentPage_ = 1;
    int convertedPages_ = 0;
    int failedPages_ = 0;
    bool singlePass_ = true;
    bool datedName_ = false;
    std::string nameNote_;
    bool embedFonts_ = false;
    std::unique_ptr<FontUsage> fonts_;  // the fonts the runs name, for the font table
    std::vector<std::string> fontsNotEmbedded_;
    LayoutChoice layout_ = LayoutChoice::Exact;
    // The editable layout's state across pages; made with the first page.
    std::unique_ptr<FlowDocument> flow_;
    std::unique_ptr<PageGraphicsDevice> graphicsDevice_;
    std::unique_ptr<TextDevice> textDevice_;
    WorkingFolder working_;
    JobFolders folders_;
    std::string documentPartPath_;
    // The page being written; its buffer is reused from page to page.
    std::unique_ptr<XmlWriter> pageXml_;
    OpenFailure openFailure_ = OpenFailure::None;
    std::string finishFailure_;
    std::string writeFailure_;
    int fileSizeSignalsAtOpen_ = 0;
    DocumentStructure structure_;
    RecognitionOptions recognitionOptions_;
    std::unique_ptr<PageRecognition> recognition_;
    std::function<void(int page)> recognitionNotice_;
    std::function<bool()> stopCheck_;
    PageRecognitionOutcome lastRecognition_;
};

// The dated output name's suffix, " %Y-%m-%d %H-%M-%S" in local time.
std::string TimeSuffix();

}  // namespace lexaro
