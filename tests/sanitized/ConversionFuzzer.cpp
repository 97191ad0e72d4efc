// libFuzzer target: the whole conversion of one PDF held in memory.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "docx/ZipLibrary.h"
#include "job/ConvertJob.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"

namespace {

constexpr int kMaxPages = 4;  // enough to cross page boundaries, quick per case

struct Setup {
    lexaro::ZipLibrary zip;
    std::string out;
    Setup() {
        lexaro::RoutePopplerErrors();
        if (!lexaro::BindZipLibrary(LEXARO_APP_DIR, zip)) abort();
        char pattern[] = "/dev/shm/lexaro-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        out = pattern;
    }
    ~Setup() {
        lexaro::DeleteTree(out);
        lexaro::UnbindZipLibrary(zip);
    }
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    // The job opens files by name: the bytes become a memory file.
    const int fd = memfd_create("fuzz.pdf", MFD_CLOEXEC);
    if (fd < 0 || !WriteAll(fd, data, size)) abort();
    {
        lexaro::ConvertJob job(setup.zip);
        const int pages = job.open("/proc/self/fd/" + std::to_string(fd), "", setup.out, "");
        if (pages > 0) {
            const int last = pages < kMaxPages ? pages : kMaxPages;
            for (int p = 1; p <= last; ++p) job.convertPage(p, p == last);
            const std::string docx = job.finish();
            if (!docx.empty()) unlink(docx.c_str());
        }
    }
    close(fd);
    return 0;
}
