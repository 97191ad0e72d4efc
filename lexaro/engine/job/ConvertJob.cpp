#include "job/ConvertJob.h"

#include <ErrorCodes.h>
#include <goo/GooString.h>
#include <PDFDoc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "docx/DocumentFonts.h"
#include "docx/DocumentPart.h"
#include "docx/FontUsage.h"
#include "docx/FlowEmission.h"
#include "job/SinglePassDevice.h"
#include "pictures/PageGraphicsDevice.h"
#include "language/LanguageData.h"
#include "docx/PageEmission.h"
#include "base/AsciiText.h"
#include "job/OutputName.h"
#include "job/Paths.h"
#include "job/StopRequest.h"
#include "job/WriteFailure.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "language/PopplerSetup.h"
#include "docx/TemplateParts.h"
#include "text/SharedFontAnswers.h"
#include "text/TextDevice.h"
#include "docx/XmlWriter.h"
#include "docx/ZipLibrary.h"
#include "structure/DocumentProperties.h"

namespace lexaro {

namespace {

constexpr double kDpi = 72.0;
// Word takes pages up to 22 inches a side; larger pages are scaled down whole.
constexpr double kMaxPagePoints = 22 * 72.0;

// Only a regular file is read: a FIFO or a device could block for good or
// never end. O_NONBLOCK keeps the open itself from waiting on a FIFO.
OpenFailure CheckSource(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    // A socket cannot be opened at all: it is there, only not a file.
    if (fd < 0) return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? OpenFailure::NotRegular
                                                                            : OpenFailure::NotFound;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenFailure::NotRegular;
    }
    char head[1024];
    ssize_t n;
    while ((n = pread(fd, head, sizeof head, 0)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    // Readers accept the header anywhere in the first kilobyte.
    for (ssize_t i = 0; i + 4 <= n; ++i)
        if (head[i] == '%' && head[i + 1] == 'P' && head[i + 2] == 'D' && head[i + 3] == 'F') return OpenFailure::None;
    return OpenFailure::NotPdf;
}

OpenFailure FailureOfPopplerCode(int code) {
    switch (code) {
    case errOpenFile: return OpenFailure::NotFound;
    case errEncrypted: return OpenFailure::NeedsPassword;
    default: return OpenFailure::Damaged;
    }
}

}  // namespace

std::string OutputFolderFor(const std::string& sourcePath, const std::string& outputFolder) {
    std::string output = Trim(outputFolder);
    if (output.empty()) output = FolderOf(sourcePath);
    if (output.empty()) output = ".";
    return output;
}

const char* DescribeOpenFailure(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::None: return "no error";
    case OpenFailure::NotFound: return "file not found or not readable";
    case OpenFailure::NotRegular: return "not a regular file";
    case OpenFailure::NotPdf: return "not a PDF file";
    case OpenFailure::NoPages: return "the PDF has no pages";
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
    const size_t n = std::strftime(buf, sizeof buf, " %Y-%m-%d %H-%M-%S", &local);
    return std::string(buf, n);
}

ConvertJob::ConvertJob(const ZipLibrary& zip) : zip_(zip) {}

ConvertJob::~ConvertJob() { close(); }

int ConvertJob::failOpen(OpenFailure failure) {
    openFailure_ = failure;
    close();
    return kJobCannotOpen;
}

int ConvertJob::open(const std::string& sourcePath, const std::string& configPath,
                     const std::string& outputFolder, const std::string& password) {
    close();
    sourcePath_ = sourcePath;
    convertedPages_ = failedPages_ = 0;
    fontsNotEmbedded_.clear();
    openFailure_ = OpenFailure::None;
    finishFailure_.clear();
    writeFailure_.clear();
    fileSizeSignalsAtOpen_ = FileSizeLimitSignals();
    const OpenFailure source = CheckSource(sourcePath);
    if (source != OpenFailure::None) return failOpen(source);
    // Language files still being written would leave CJK text without maps.
    WaitForLanguageFiles(kLanguageWait);
    ResetGlobalParams(configPath);
    paramsLock_ = std::make_unique<PopplerDocumentLock>();

    std::optional<GooString> pw;
    if (!password.empty()) pw = GooString(password);
    doc_ = std::make_unique<PDFDoc>(std::make_unique<GooString>(sourcePath), pw, pw);
    if (!doc_->isOk()) return failOpen(FailureOfPopplerCode(doc_->getErrorCode()));
    pageCount_ = doc_->getNumPages();
    if (pageCount_ < 1) return failOpen(OpenFailure::NoPages);

    folders_.outputFolder = OutputFolderFor(sourcePath, outputFolder);
    if (!MakeDirs(folders_.outputFolder) || !working_.create(folders_.outputFolder)) {
        noteWriteFailure(errno);
        return failOpen(OpenFailure::OutputFolder);
    }
    folders_.packageFolder = working_.path() + "~LexaroFiles/";
    folders_.imagesFolder = working_.path() + "PdfImages/";
    folders_.archivePath = working_.path() + "package.zip";
    if (!MakeDirs(folders_.packageFolder) || !MakeDirs(folders_.imagesFolder)) {
        noteWriteFailure(errno);
        return failOpen(OpenFailure::OutputFolder);
    }

    errno = 0;
    if (WriteTemplateParts(folders_.packageFolder, true) != 0 ||
        !WriteCoreProperties(folders_.packageFolder, ReadDocumentProperties(*doc_))) {
        noteWriteFailure(errno);
        return failOpen(OpenFailure::Package);
    }

    graphicsDevice_ = std::make_unique<PageGraphicsDevice>(folders_.imagesFolder, "Image");
    textDevice_ = std::make_unique<TextDevice>();
    fonts_ = std::make_unique<FontUsage>(embedFonts_);

    documentPartPath_ = WithSlash(folders_.packageFolder) + "word/document.xml";
    if (!DocumentPart::create(documentPartPath_)) {
        noteWriteFailure(errno);
        return failOpen(OpenFailure::Package);
    }
    return pageCount_;
}

void ConvertJob::setPages(const std::vector<int>& pages) {
    if (!doc_) return;
    std::vector<int> converted;
    // The pages convertPage will display for these entries.
    for (int p : pages) converted.push_back(std::clamp(p, 1, std::max(pageCount_, 1)));
    structure_.load(*doc_, converted);
}

int ConvertJob::convertPage(int page, bool lastEntry) {
    if (!doc_ || !textDevice_ || !graphicsDevice_) return kJobCannotOpen;
    if (stopWanted()) return kJobStopped;
    // Past a failed write every page would fail the same way.
    if (!writeFailure_.empty()) {
        ++failedPages_;
        return kJobFileError;
    }
    currentPage_ = page > pageCount_ ? pageCount_ : page;
    if (currentPage_ < 1) currentPage_ = 1;
    int result = displayPage(lastEntry);
    // A picture cut short by the file-size limit is left out without a word:
    // the signal that came with it fails the page.
    if (result == kJobOk && FileSizeLimitSignals() != fileSizeSignalsAtOpen_) {
        noteWriteFailure(EFBIG);
        result = kJobFileError;
    }
    clearPageLists();
    if (result == kJobOk)
        ++convertedPages_;
    else if (result != kJobStopped)
        ++failedPages_;
    return result;
}

bool ConvertJob::stopWanted() const { return StopRequested() || (stopCheck_ && stopCheck_()); }

int ConvertJob::displayPage(bool lastEntry) {
    try {
        double width = doc_->getPageCropWidth(currentPage_);
        double height = doc_->getPageCropHeight(currentPage_);
        if (doc_->getPageRotate(currentPage_) % 180 != 0) std::swap(width, height);
        const double longest = std::max(width, height);
        const double scale = longest > kMaxPagePoints ? kMaxPagePoints / longest : 1.0;
        // A lower resolution scales the page, its text and its pictures alike.
        const double dpi = kDpi * scale;
        graphicsDevice_->setPageNumber(currentPage_);
        // Poppler asks this between drawing operations of the page.
        auto abort = [](void* job) { return static_cast<const ConvertJob*>(job)->stopWanted(); };
        if (singlePass_) {
            SinglePassDevice both(*textDevice_, *graphicsDevice_);
            doc_->displayPages(&both, currentPage_, currentPage_, dpi, dpi, 0, false, true, false, abort, this);
        } else {
            doc_->displayPages(textDevice_.get(), currentPage_, currentPage_, dpi, dpi, 0, false, true, false, abort,
                               this);
            doc_->displayPages(graphicsDevice_.get(), currentPage_, currentPage_, dpi, dpi, 0, false, true, false,
                               abort, this);
        }
        // A page given up half-way is not written at all.
        if (stopWanted()) return kJobStopped;
        if (!recognisePage(width * scale, height * scale, dpi)) return kJobStopped;
        errno = 0;
        if (writePageContent(lastEntry, width * scale, height * scale)) return kJobOk;
        noteWriteFailure(errno);
        return kJobFileError;
    } catch (const std::bad_alloc&) {
        return kJobOutOfMemory;
    } catch (const std::system_error&) {
        return kJobFileError;
    } catch (...) {
        return kJobOtherFailure;
    }
}

bool ConvertJob::recognisePage(double pageWidth, double pageHeight, double pointsPerInch) {
    lastRecognition_ = PageRecognitionOutcome();
    if (recognitionOptions_.mode == OcrMode::Off) return true;
    if (!recognition_)
        recognition_ = std::make_unique<PageRecognition>(recognitionOptions_, [this] { return stopWanted(); });
    std::vector<CharRecord>& records = textDevice_->records();
    std::vector<PageGraphic>& graphics = graphicsDevice_->graphics();
    if (!recognition_->wanted(records, graphics, pageWidth, pageHeight)) return true;
    if (recognitionNotice_) recognitionNotice_(currentPage_);
    bool stopped = false;
    lastRecognition_ =
        recognition_->recognise(*doc_, currentPage_, pointsPerInch, pageWidth, pageHeight, records, graphics, stopped);
    return !stopped;
}

bool ConvertJob::writePageContent(bool lastEntry, double pageWidth, double pageHeight) {
    std::vector<PageGraphic>& pictures = graphicsDevice_->graphics();
    PrepareGraphics(pictures);
    RegisterPictures(pictures, currentPage_, folders_.packageFolder, &graphicsDevice_->pictureStore());
    if (!structure_.loaded()) {
        std::vector<int> all;
        for (int p = 1; p <= pageCount_; ++p) all.push_back(p);
        structure_.load(*doc_, all);
    }
    const PageStructure structure = structure_.page(*doc_, currentPage_, folders_.packageFolder);
    EmissionState state;
    state.lastPageFlag = lastEntry;
    state.structure = &structure;
    // A page of text is about a megabyte of XML: one buffer serves every
    // page, so it is not grown, copied and faulted in page after page.
    if (!pageXml_) pageXml_ = std::make_unique<XmlWriter>();
    XmlWriter& xml = *pageXml_;
    xml.clear();
    if (layout_ == LayoutChoice::Editable && !flow_) flow_ = std::make_unique<FlowDocument>();
    const FontUsage::Recording recording(fonts_.get());
    if (textDevice_->records().empty() && pictures.empty()) {
        if (flow_) flow_->countPage();  // a blank page is still a page of the count
        EmitBlankPage(state, pageWidth, pageHeight, xml);
    } else if (flow_)
        EmitFlowPage(state, *flow_, currentPage_, textDevice_->records(), xml, pictures);
    else
        EmitPage(state, currentPage_, textDevice_->records(), xml, pictures);
    return DocumentPart::append(documentPartPath_, xml.finish());
}

void ConvertJob::clearPageLists() {
    if (graphicsDevice_) graphicsDevice_->clearPage();
    if (textDevice_) textDevice_->clearPage();
}

void ConvertJob::noteWriteFailure(int error) {
    if (writeFailure_.empty())
        writeFailure_ =
            DescribeWriteFailure(error, folders_.outputFolder, FileSizeLimitSignals() != fileSizeSignalsAtOpen_);
}

std::string ConvertJob::failFinish(const std::string& reason) {
    finishFailure_ = reason;
    close();
    return std::string();
}

std::string ConvertJob::finish() {
    if (!working_.exists()) return failFinish("the conversion was not opened");
    if (!writeFailure_.empty()) return failFinish(writeFailure_);
    if (failedPages_ > 0)
        return failFinish(failedPages_ == 1 ? "a page could not be converted"
                                            : std::to_string(failedPages_) + " pages could not be converted");
    if (convertedPages_ == 0) return failFinish("no page was converted");
    releasePages();
    errno = 0;
    if (flow_ && !flow_->writeParts(folders_.packageFolder)) {
        noteWriteFailure(errno);
        return failFinish("the .docx could not be written into the output folder: " + writeFailure_);
    }
    errno = 0;
    if (!DocumentPart::seal(documentPartPath_) ||
        !WriteDocumentFonts(folders_.packageFolder, *fonts_, embedFonts_, &fontsNotEmbedded_) ||
        !ZipPackage(zip_, folders_.packageFolder, folders_.archivePath)) {
        noteWriteFailure(errno);
        return failFinish("the .docx could not be written into the output folder: " + writeFailure_);
    }
    // A stop that came while zipping still leaves nothing behind.
    if (StopRequested()) return failFinish("stopped");
    const std::string output =
        PlaceExclusively(folders_.archivePath, folders_.outputFolder, BaseNameOf(sourcePath_),
                         (datedName_ ? TimeSuffix() : std::string()) + nameNote_);
    if (output.empty()) return failFinish("the .docx could not be given a name in the output folder");
    close();
    return output;
}

void ConvertJob::releasePages() {
    graphicsDevice_.reset();
    textDevice_.reset();
    recognition_.reset();
    doc_.reset();
    paramsLock_.reset();
    pageXml_.reset();
}

void ConvertJob::close() {
    releasePages();
    fonts_.reset();
    flow_.reset();
    working_.remove();
    SaveFontAnswers();
}

}  // namespace lexaro
