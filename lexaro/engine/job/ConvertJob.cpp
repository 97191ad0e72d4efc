#include "job/ConvertJob.h"

#include <ErrorCodes.h>
#include <goo/GooString.h>
#include <PDFDoc.h>

#include <cstdio>
#include <ctime>
#include <new>
#include <system_error>

#include <unistd.h>

#include "docx/DocumentPart.h"
#include "pictures/PageGraphicsDevice.h"
#include "language/LanguageData.h"
#include "docx/PageEmission.h"
#include "base/AsciiText.h"
#include "job/Paths.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "language/PopplerSetup.h"
#include "docx/TemplateParts.h"
#include "text/TextDevice.h"
#include "docx/XmlWriter.h"
#include "docx/ZipLibrary.h"
#include "structure/DocumentProperties.h"

namespace lexaro {

namespace {

constexpr double kDpi = 72.0;

bool StartsLikePdf(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[1024];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // Readers accept the header anywhere in the first kilobyte.
    for (size_t i = 0; i + 4 <= n; ++i)
        if (head[i] == '%' && head[i + 1] == 'P' && head[i + 2] == 'D' && head[i + 3] == 'F') return true;
    return false;
}

OpenFailure FailureOfPopplerCode(int code) {
    switch (code) {
    case errOpenFile: return OpenFailure::NotFound;
    case errEncrypted: return OpenFailure::NeedsPassword;
    default: return OpenFailure::Damaged;
    }
}

}  // namespace

JobFolders FoldersBelow(const std::string& outputFolder, const std::string& scratchRoot) {
    JobFolders f;
    f.outputFolder = outputFolder;
    f.scratchRoot = scratchRoot;
    f.resultFolder = scratchRoot + "/PdfTransResult/";
    f.packageFolder = scratchRoot + "/~LexaroFiles/";
    f.imagesFolder = scratchRoot + "/PdfImages/";
    return f;
}

JobFolders MakeJobFolders(const std::string& sourcePath, const std::string& outputFolder) {
    std::string output = Trim(outputFolder);
    if (output.empty()) output = FolderOf(sourcePath);
    if (output.empty()) output = ".";
    return FoldersBelow(output, WithoutSlash(output) + "/" + BaseNameOf(sourcePath));
}

const char* DescribeOpenFailure(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::None: return "no error";
    case OpenFailure::NotFound: return "file not found or not readable";
    case OpenFailure::NotPdf: return "not a PDF file";
    case OpenFailure::Damaged: return "the PDF file is damaged";
    case OpenFailure::NeedsPassword: return "the PDF needs a password (or the password is wrong)";
    case OpenFailure::OutputFolder: return "the output folder cannot be created or written";
    case OpenFailure::Package: return "the package could not be written in the output folder";
    }
    return "unknown error";
}

std::string TimeSuffix() {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local)) return std::string();
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "-[%Y-%m-%d %H-%M-%S]", &local);
    return std::string(buf, n);
}

ConvertJob::ConvertJob(const ZipLibrary& zip) : zip_(zip) {}

ConvertJob::~ConvertJob() { close(); }

int ConvertJob::failOpen(OpenFailure failure) {
    openFailure_ = failure;
    removeWorkingFolders();
    return kJobCannotOpen;
}

int ConvertJob::open(const std::string& sourcePath, const std::string& configPath,
                      const std::string& outputFolder, const std::string& password) {
    sourcePath_ = sourcePath;
    // Language files still being written would leave CJK text without maps.
    WaitForLanguageFiles(kLanguageWait);
    ResetGlobalParams(configPath);

    if (!FileExists(sourcePath)) return failOpen(OpenFailure::NotFound);
    if (!StartsLikePdf(sourcePath)) return failOpen(FileExists(sourcePath) ? OpenFailure::NotPdf : OpenFailure::NotFound);
    std::optional<GooString> pw;
    if (!password.empty()) pw = GooString(password);
    doc_ = std::make_unique<PDFDoc>(std::make_unique<GooString>(sourcePath), pw, pw);
    if (!doc_->isOk()) {
        const int code = doc_->getErrorCode();
        doc_.reset();
        return failOpen(FailureOfPopplerCode(code));
    }
    pageCount_ = doc_->getNumPages();

    folders_ = MakeJobFolders(sourcePath, outputFolder);
    // A PDF without an extension has its own name as base name: its scratch
    // root would be the PDF file itself.
    if (FileExists(folders_.scratchRoot) && !IsDirectory(folders_.scratchRoot))
        folders_ = FoldersBelow(folders_.outputFolder, folders_.scratchRoot + ".work");
    scratchRootExisted_ = FileExists(folders_.scratchRoot);
    // Leftovers of an interrupted run would end up in the package.
    for (const std::string* dir : {&folders_.packageFolder, &folders_.resultFolder, &folders_.imagesFolder})
        if (IsDirectory(*dir)) DeleteTree(*dir);
    foldersCreated_ = true;
    if (!MakeDirs(folders_.packageFolder) || !MakeDirs(folders_.resultFolder) || !MakeDirs(folders_.imagesFolder))
        return failOpen(OpenFailure::OutputFolder);

    if (WriteTemplateParts(folders_.packageFolder) != 0 ||
        !WriteCoreProperties(folders_.packageFolder, ReadDocumentProperties(*doc_)))
        return failOpen(OpenFailure::Package);

    graphicsDevice_ = std::make_unique<PageGraphicsDevice>(folders_.imagesFolder, "Image");
    textDevice_ = std::make_unique<TextDevice>();

    documentPartPath_ = WithSlash(folders_.packageFolder) + "word/document.xml";
    if (!DocumentPart::create(documentPartPath_)) return failOpen(OpenFailure::Package);
    ExtendContentTypes(folders_.packageFolder);
    return pageCount_;
}

void ConvertJob::setPages(const std::vector<int>& pages) {
    if (!doc_) return;
    std::vector<int> converted;
    for (int p : pages) converted.push_back(p == 0 ? 1 : p);
    structure_.load(*doc_, converted);
}

int ConvertJob::convertPage(int page, bool lastEntry) {
    if (!doc_ || !textDevice_ || !graphicsDevice_) return kJobCannotOpen;
    currentPage_ = page > pageCount_ ? pageCount_ : page;
    if (currentPage_ < 1) currentPage_ = 1;
    try {
        doc_->displayPages(textDevice_.get(), currentPage_, currentPage_, kDpi, kDpi, 0, false, true, false);
        graphicsDevice_->setPageNumber(currentPage_);
        doc_->displayPages(graphicsDevice_.get(), currentPage_, currentPage_, kDpi, kDpi, 0, false, true, false);
        const bool written = writePageContent(lastEntry);
        clearPageLists();
        return written ? kJobOk : kJobPageNotWritten;
    } catch (const std::bad_alloc&) {
        clearPageLists();
        return kJobOutOfMemory;
    } catch (const std::system_error&) {
        clearPageLists();
        return kJobFileError;
    } catch (...) {
        clearPageLists();
        return kJobOtherFailure;
    }
}

bool ConvertJob::writePageContent(bool lastEntry) {
    std::vector<PageGraphic>& pictures = graphicsDevice_->graphics();
    PrepareGraphics(pictures);
    RegisterPictures(pictures, currentPage_, folders_.packageFolder);
    if (!structure_.loaded()) {
        std::vector<int> all;
        for (int p = 1; p <= pageCount_; ++p) all.push_back(p);
        structure_.load(*doc_, all);
    }
    const PageStructure structure = structure_.page(*doc_, currentPage_, folders_.packageFolder);
    EmissionState state;
    state.lastPageFlag = lastEntry;
    state.structure = &structure;
    XmlWriter xml;
    // A page of text is about a megabyte of XML; growing the buffer from
    // nothing copied it and faulted fresh pages in over and over.
    xml.reserve(4 << 20);
    EmitPage(state, currentPage_, textDevice_->records(), xml, pictures);
    return DocumentPart::append(documentPartPath_, xml.take());
}

void ConvertJob::clearPageLists() {
    if (graphicsDevice_) graphicsDevice_->clearPage();
    if (textDevice_) textDevice_->clearPage();
}

std::string ConvertJob::finish() {
    if (!foldersCreated_) return std::string();
    DocumentPart::seal(documentPartPath_);
    std::string result;
    const std::string placed = ZipAndPlace(zip_, sourcePath_, folders_.packageFolder, folders_.resultFolder);
    if (!placed.empty()) {
        const std::string output =
            WithoutSlash(folders_.outputFolder) + "/" + BaseNameOf(placed) + TimeSuffix() + ".docx";
        if (CopyFileReplacing(placed, output)) result = output;
    }
    removeWorkingFolders();
    return result;
}

void ConvertJob::removeWorkingFolders() {
    if (!foldersCreated_) return;
    DeleteTree(folders_.resultFolder);
    DeleteTree(folders_.packageFolder);
    DeleteTree(folders_.imagesFolder);
    if (!scratchRootExisted_) rmdir(folders_.scratchRoot.c_str());
    foldersCreated_ = false;
}

void ConvertJob::close() {
    doc_.reset();
    graphicsDevice_.reset();
    textDevice_.reset();
}

}  // namespace lexaro
