// Two conversions and a stream of probes at once, on separate threads: run
// under AddressSanitizer in the sanitized build.
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <goo/GooString.h>
#include <minizip/unzip.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "docx/ZipLibrary.h"
#include "job/ConvertJob.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"

namespace lexaro {
namespace {

std::string DocumentText(const std::string& docx) {
    std::string xml;
    unzFile z = unzOpen64(docx.c_str());
    if (!z) return xml;
    if (unzLocateFile(z, "word/document.xml", 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[65536];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) xml.append(buf, static_cast<size_t>(n));
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return xml;
}

// What the desktop program does to list a file while a conversion runs.
int ProbePageCount(const std::string& path) {
    EnsureGlobalParams();
    PopplerDocumentLock lock;
    PDFDoc doc(std::make_unique<GooString>(path));
    return doc.isOk() ? doc.getNumPages() : -1;
}

std::string Convert(const ZipLibrary& zip, const std::string& pdf, const std::string& out) {
    ConvertJob job(zip);
    const int pages = job.open(pdf, "", out, "");
    if (pages <= 0) return std::string();
    for (int p = 1; p <= pages; ++p)
        if (job.convertPage(p, p == pages) != kJobOk) return std::string();
    return job.finish();
}

TEST(EngineThreads, ConversionsAndProbesRunSideBySide) {
    RoutePopplerErrors();
    ZipLibrary zip;
    ASSERT_TRUE(BindZipLibrary(LEXARO_APP_DIR, zip));
    char pattern[] = "/tmp/lexaro-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string out = pattern;
    const std::string fixtures = LEXARO_FIXTURES;

    std::atomic<int> running{2};
    std::string first, second;
    std::thread a([&] {
        for (int i = 0; i < 3 && !HasFailure(); ++i) first = Convert(zip, fixtures + "ten-pages.pdf", out);
        --running;
    });
    std::thread b([&] {
        for (int i = 0; i < 3 && !HasFailure(); ++i) second = Convert(zip, fixtures + "two_columns.pdf", out);
        --running;
    });
    int probes = 0;
    std::vector<int> wrong;
    std::thread c([&] {
        while (running > 0 || probes < 20) {
            const int count = ProbePageCount(fixtures + "ten-pages.pdf");
            if (count != 10) wrong.push_back(count);
            ++probes;
        }
    });
    a.join();
    b.join();
    c.join();
    EXPECT_TRUE(wrong.empty());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(DocumentText(first).find("<w:t"), std::string::npos);
    EXPECT_NE(DocumentText(second).find("<w:t"), std::string::npos);
    UnbindZipLibrary(zip);
    DeleteTree(out);
}

}  // namespace
}  // namespace lexaro
