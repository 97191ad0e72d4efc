// lexaro-convert: the command-line converter.
#include <malloc.h>

#include <chrono>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "job/ConvertJob.h"
#include "text/FontMapping.h"
#include "language/LanguageData.h"
#include "language/PopplerDataFolder.h"
#include "job/PageRange.h"
#include "job/StopRequest.h"
#include "base/AsciiText.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"
#include "OutputFile.h"
#include "ProcessPool.h"
#include "ProgressLine.h"
#include "docx/ZipLibrary.h"

using namespace lexaro;

namespace {

// The zip's deflate state, the page buffers and the pictures' pixels are
// freed and asked for again for every entry, page and picture; handing the
// heap's top back to the system each time made every one of them fault its
// pages in anew. Setting these ends glibc's own adjustment of the mmap
// threshold, so it is set to the highest value that adjustment reaches.
void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
}

// The first line of standard input, without its line feed. Read through
// stdio: the C++ streams are not set up for this one line.
std::string FirstLineOfInput() {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = getline(&buffer, &capacity, stdin);
    std::string line = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    std::free(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// A usage error: one line and where to read more; nothing is converted.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "lexaro-convert: %s\n%s\n", error.c_str(), kHelpHint);
    return 2;
}

void Fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "lexaro-convert: %s: %s\n", file.c_str(), reason.c_str());
}

// A page that was to be read but could not be still converts, as its
// picture; the user learns why. The report lists every page that was read.
void TellRecognition(const ConvertJob& job, const CliOptions& options, const std::string& file, int page,
                     ProgressLine& progress, int& recognisedPages) {
    const PageRecognitionOutcome& outcome = job.lastRecognition();
    if (!outcome.attempted) return;
    if (!outcome.recognised) {
        progress.clear();
        std::fprintf(stderr, "lexaro-convert: %s: page %d could not be recognised: %s\n", file.c_str(), page,
                     outcome.problem.c_str());
        return;
    }
    ++recognisedPages;
    if (!options.recognitionReport) return;
    progress.clear();
    std::fprintf(stderr, "lexaro-convert: %s: page %d: %zu words recognised, mean confidence %.0f%%\n",
                 file.c_str(), page, outcome.words, outcome.meanConfidence);
}

bool ConvertPages(ConvertJob& job, const std::string& configPath, const CliOptions& options,
                  const std::string& file) {
    job.setEmbedFonts(options.embedFonts);
    const int pageCount = job.open(file, configPath, options.outputFolder, options.password);
    if (pageCount < 0) {
        const std::string cause = job.writeFailure().empty() ? "" : " (" + job.writeFailure() + ")";
        Fail(file, DescribeOpenFailure(job.openFailure()) + cause);
        return false;
    }
    const std::string rangeError = PageRangeError(options.pageRange, pageCount);
    if (!rangeError.empty()) {
        Fail(file, rangeError);
        return false;
    }
    const std::vector<int> pages = SelectedPages(options.pageRange, pageCount);
    job.setDatedName(options.datedName);
    job.setPages(pages);
    job.setLayout(options.layout);
    ProgressLine progress(options.quiet);
    std::size_t entry = 0;
    job.setRecognitionNotice([&](int) { progress.show(file, entry + 1, pages.size(), entry, true); });
    int recognisedPages = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        entry = i;
        progress.show(file, i + 1, pages.size(), i);
        const int result = job.convertPage(pages[i], i + 1 == pages.size());
        if (result == kJobStopped) {
            progress.clear();
            Fail(file, "stopped");
            return false;
        }
        if (!job.writeFailure().empty()) {
            progress.clear();
            break;  // finish names the cause, once
        }
        TellRecognition(job, options, file, pages[i], progress, recognisedPages);
        if (result != kJobOk) {
            progress.clear();
            if (result == kJobOutOfMemory)
                std::fprintf(stderr, "lexaro-convert: %s: page %d could not be converted: not enough memory\n",
                             file.c_str(), pages[i]);
            else
                std::fprintf(stderr, "lexaro-convert: %s: page %d could not be converted (code %d)\n",
                             file.c_str(), pages[i], result);
        }
    }
    if (job.writeFailure().empty()) {
        progress.show(file, pages.size(), pages.size(), pages.size());
        progress.end();
        if (options.recognitionReport && recognisedPages == 0)
            std::fprintf(stderr, "lexaro-convert: %s: no page was recognised\n", file.c_str());
    }
    std::string output = job.finish();
    if (output.empty()) {
        Fail(file, job.finishFailure() + "; no .docx was written");
        return false;
    }
    for (const std::string& face : job.fontsNotEmbedded())
        std::fprintf(stderr, "lexaro-convert: %s: font not embedded: %s\n", file.c_str(), face.c_str());
    std::string error;
    if (ToStandardOutput(options)) {
        if (SendToStandardOutput(output, error)) return true;
        Fail(file, error);
        return false;
    }
    if (!options.outputFile.empty()) {
        if (!PlaceAt(output, options.outputFile, error)) {
            Fail(file, error);
            return false;
        }
        output = options.outputFile;
    }
    if (options.reportPages)
        std::printf("%s\t%zu\n", output.c_str(), pages.size());
    else
        std::printf("%s\n", output.c_str());
    std::fflush(stdout);
    return true;
}

// Whatever goes wrong inside one file fails that file only; the job's
// destructor removes its working folder.
bool ConvertFile(const ZipLibrary& zip, const std::string& configPath, const CliOptions& options,
                 const std::string& file) {
    try {
        ConvertJob job(zip);
        job.setRecognition(options.recognition);
        return ConvertPages(job, configPath, options, file);
    } catch (const std::exception& e) {
        Fail(file, std::string("the conversion failed unexpectedly (") + e.what() + ")");
    } catch (...) {
        Fail(file, "the conversion failed unexpectedly");
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    CliOptions options;
    std::string error;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) return UsageError(error);
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("lexaro-convert %s\n", LEXARO_VERSION);
        return 0;
    }
    if (!options.outputFile.empty() && !PrepareOutputFile(options, error)) return UsageError(error);
    if (options.passwordFromStdin) {
        options.password = FirstLineOfInput();
        if (!options.password.empty() && options.password.back() == '\r') options.password.pop_back();
    } else if (options.password.empty()) {
        if (const char* env = std::getenv("LEXARO_PASSWORD")) options.password = env;
    }

    InstallStopHandlers();
    // -O -: the job works in a private folder of its own, removed at the end.
    std::string staging;
    if (ToStandardOutput(options)) {
        staging = options.outputFolder = MakeStagingFolder();
        if (staging.empty()) {
            Fail(options.files.front(), "no private folder could be made in the temporary folder");
            return 1;
        }
    }
    RoutePopplerErrors();
    BuildInstalledFontTable();
    const std::string appFolder = AppFolder();
    ZipLibrary zip;
    if (!BindZipLibrary(appFolder, zip)) {
        std::fprintf(stderr, "lexaro-convert: cannot load %s%s\n", appFolder.c_str(), kZipLibraryFile);
        return 1;
    }
    if (!options.outputFolder.empty() && !MakeDirs(Trim(options.outputFolder))) {
        for (const std::string& file : options.files)
            Fail(file, "the output folder cannot be created or written");
        return 1;
    }
    StartLanguageExtraction(appFolder);
    const std::string configPath = LanguageConfigPath(appFolder);
    int failures = 0;
    if (options.jobs > 1 && options.files.size() > 1)
        // Poppler's parameters and data folder are made here once and
        // inherited, instead of once in every worker.
        failures = RunInWorkers(
            options.files, options.jobs,
            [&](const std::string& file) { return ConvertFile(zip, configPath, options, file); },
            [&] { ResetGlobalParams(configPath); });
    else
        for (const std::string& file : options.files) {
            if (StopRequested()) break;
            if (!ConvertFile(zip, configPath, options, file)) ++failures;
        }
    UnbindZipLibrary(zip);
    if (!staging.empty()) DeleteTree(staging);
    if (StopRequested()) {
        // Ends by the signal, without destructors: the data folder goes first.
        ProcessPopplerDataFolder().remove();
        EndByStopSignal();
    }
    // A first run with nothing to convert must not cut the extraction short.
    WaitForLanguageFiles(std::chrono::minutes(1));
    // Everything is written: the libraries' tables (Poppler's parameters, the
    // fonts' faces) need no freeing on the way out, only the streams flushing.
    ProcessPopplerDataFolder().remove();
    const int status = failures == 0 ? 0 : 1;
    if (std::fflush(nullptr) != 0) std::_Exit(1);
    std::_Exit(status);
}
