#include "CommandLine.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

#include "job/LayoutChoice.h"
#include "job/PageRange.h"
#include "text/RecognitionLanguages.h"

namespace lexaro {

const char kHelpHint[] = "Try 'lexaro-convert --help' for more information.";

namespace {

// One row per option: adding an option is adding a row (and its field in
// CliOptions). apply gets the value ("" for an option without one) and
// returns false with a message in error when the value is not usable.
struct OptionRow {
    char shortName;         // 0: long name only
    const char* longName;
    const char* valueName;  // nullptr: takes no value
    const char* help;       // lines separated by '\n'
    bool (*apply)(CliOptions& options, const std::string& value, std::string& error);
};

bool EndsWithDocx(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 5);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".docx";
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ParseJobCount(const std::string& text, int& jobs) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(text);
    if (n < 1 || n > kMaxJobs) return false;
    jobs = n;
    return true;
}

const OptionRow kOptions[] = {
    {'o', "output-dir", "DIR", "folder that receives the .docx files\n(default: each PDF's own folder)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         // A name such as result.docx is meant as the file, not a folder to create.
         if (EndsWithDocx(v) && !IsFolder(v)) {
             error = "option -o takes a folder; to name the .docx itself use -O " + v;
             return false;
         }
         o.outputFolder = v;
         return true;
     }},
    {'O', "output", "FILE", "exact path of the .docx when one PDF is given",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "option -O needs a file name";
             return false;
         }
         o.outputFile = v;
         return true;
     }},
    {'p', "pages", "RANGE",
     "pages to convert: all (the default) or a list such as\n1,5,3-12 (order and repeats are kept; an end past the\nlast page means to the last page)",
     [](CliOptions& o, const std::string& v, std::string&) {
         o.pageRange = v;
         return true;
     }},
    {0, "layout", "LAYOUT",
     "exact (default): every line stays where the PDF has\nit; editable: paragraphs that wrap, headings and\nlists, for a document to edit",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (ParseLayoutChoice(v, o.layout)) return true;
         error = "option --layout needs exact or editable, not \"" + v + "\"";
         return false;
     }},
    {0, "timestamp", nullptr,
     "name each .docx after its PDF and the time of the\nconversion (report 2026-12-18 07-35-44.docx)",
     [](CliOptions& o, const std::string&, std::string&) {
         o.datedName = true;
         return true;
     }},
    {0, "password", "PW", "password of the PDF files (visible to other users\nin the process list; prefer the two forms below)",
     [](CliOptions& o, const std::string& v, std::string&) {
         o.password = v;
         return true;
     }},
    {0, "password-stdin", nullptr, "read the password from the first line of stdin",
     [](CliOptions& o, const std::string&, std::string&) {
         o.passwordFromStdin = true;
         return true;
     }},
    {'j', "jobs", "N",
     "convert up to N files at a time, each in its own\nworker process (default 1); messages still come\nout whole and in the order of the files",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (ParseJobCount(v, o.jobs)) return true;
         error = "option -j needs a number of worker processes from 1 to " + std::to_string(kMaxJobs);
         return false;
     }},
    {0, "ocr", "MODE",
     "text recognition of scanned pages: auto (default:\npages with no text that are mostly pictures),\noff, or force (every page; its own text is\nreplaced by the recognised text)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (ParseOcrMode(v, o.recognition.mode)) return true;
         error = "option --ocr takes auto, off or force, not \"" + v + "\"";
         return false;
     }},
    {0, "ocr-lang", "LANGS",
     "recognition languages, Tesseract's names joined\nby + (such as eng+deu); default: English and the\nlocale's language when its data is installed",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (v.empty()) {
             error = "option --ocr-lang needs language names such as eng+deu";
             return false;
         }
         o.recognition.languages = v;
         return true;
     }},
    {0, "ocr-report", nullptr, "list the recognised pages with their mean\nconfidence on stderr",
     [](CliOptions& o, const std::string&, std::string&) {
         o.recognitionReport = true;
         return true;
     }},
    {0, "embed-fonts", nullptr,
     "carry the fonts the text uses in the .docx (only\nthe characters shown; never a font whose licence\nforbids it), so it looks the same where they are\nnot installed",
     [](CliOptions& o, const std::string&, std::string&) {
         o.embedFonts = true;
         return true;
     }},
    {0, "report-pages", nullptr,
     "after each .docx's path on standard output, a tab\nand the number of pages converted into it (for\nprograms that run lexaro-convert)",
     [](CliOptions& o, const std::string&, std::string&) {
         o.reportPages = true;
         return true;
     }},
    {'q', "quiet", nullptr, "no progress line (shown only when stderr is a\nterminal and one file is converted at a time)",
     [](CliOptions& o, const std::string&, std::string&) {
         o.quiet = true;
         return true;
     }},
    {'h', "help", nullptr, "show this text",
     [](CliOptions& o, const std::string&, std::string&) {
         o.help = true;
         return true;
     }},
    {0, "version", nullptr, "show the version",
     [](CliOptions& o, const std::string&, std::string&) {
         o.version = true;
         return true;
     }},
};

constexpr int kOptionCount = static_cast<int>(sizeof kOptions / sizeof kOptions[0]);
// getopt_long's answer for a long-only option: past every character.
constexpr int kLongOnlyBase = 256;

int OptionCode(int index) {
    return kOptions[index].shortName != 0 ? kOptions[index].shortName : kLongOnlyBase + index;
}

int IndexOfCode(int code) {
    for (int i = 0; i < kOptionCount; ++i)
        if (OptionCode(i) == code) return i;
    return -1;
}

std::string NameOf(int index) {
    return kOptions[index].shortName != 0 ? std::string("-") + kOptions[index].shortName
                                          : std::string("--") + kOptions[index].longName;
}

// "--pa" matches --pages, --password and --password-stdin: name them all.
std::string DescribeLongOptionError(const std::string& word) {
    const std::string name = word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const OptionRow& row : kOptions)
        if (std::string(row.longName).compare(0, name.size(), name) == 0) {
            matches += std::string(count++ == 0 ? "" : ", ") + "--" + row.longName;
        }
    if (count > 1) return "option --" + name + " is ambiguous (" + matches + ")";
    return "unknown option --" + name;
}

std::string DescribeError(int code, char* const* argv, int nextIndex) {
    const std::string word = nextIndex > 0 ? argv[nextIndex - 1] : "";
    const bool longForm = word.rfind("--", 0) == 0;
    if (code == ':') {
        const std::string name = longForm ? word.substr(0, word.find('=')) : NameOf(IndexOfCode(optopt));
        return "option " + name + " needs a value";
    }
    const int index = IndexOfCode(optopt);
    if (optopt != 0 && index >= 0) return "option --" + std::string(kOptions[index].longName) + " takes no value";
    if (optopt != 0) return std::string("unknown option -") + static_cast<char>(optopt);
    return longForm ? DescribeLongOptionError(word) : "unknown option " + word;
}

bool CheckCombination(const CliOptions& options, std::string& error) {
    if (options.help || options.version) return true;
    if (options.files.empty()) {
        error = "no PDF file given";
        return false;
    }
    if (!options.outputFile.empty() && options.files.size() != 1) {
        error = "option -O names the output of one PDF file, but " + std::to_string(options.files.size()) +
                " are given";
        return false;
    }
    if (!options.outputFile.empty() && !options.outputFolder.empty()) {
        error = "options -O and -o cannot be combined: -O names the output file with its folder";
        return false;
    }
    // Languages asked for by name must all be there before any file is
    // touched, rather than each scanned page failing one by one.
    if (options.recognition.mode != OcrMode::Off && !options.recognition.languages.empty()) {
        error = CheckRecognitionLanguages(options.recognition.languages);
        if (!error.empty()) return false;
    }
    error = PageRangeError(options.pageRange);
    return error.empty();
}

}  // namespace

std::string UsageText() {
    constexpr std::size_t kHelpColumn = 22;
    std::string text =
        "Usage: lexaro-convert [options] [--] FILE.pdf...\n"
        "       lexaro-convert [options] -O OUTPUT.docx [--] FILE.pdf\n"
        "Converts PDF files into Word documents (.docx).\n"
        "\n"
        "Options:\n";
    for (const OptionRow& row : kOptions) {
        std::string head = "  ";
        if (row.shortName != 0) head += std::string("-") + row.shortName + ", ";
        head += std::string("--") + row.longName;
        if (row.valueName != nullptr) head += std::string(" ") + row.valueName;
        text += head;
        text += head.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                               : "\n" + std::string(kHelpColumn, ' ');
        for (const char* c = row.help; *c != '\0'; ++c) {
            text += *c;
            if (*c == '\n') text += std::string(kHelpColumn, ' ');
        }
        text += '\n';
    }
    text +=
        "  --                  end of the options: a FILE may start with a dash\n"
        "\n"
        "Each .docx is named after its PDF (report.docx, then report (2).docx; an\n"
        "existing file is never replaced) and written beside it unless -o or -O\n"
        "says otherwise.\n"
        "The environment variable LEXARO_PASSWORD also supplies the password.\n"
        "Each converted file's path is printed on stdout; each failure is one line\n"
        "on stderr.\n"
        "\n"
        "Exit status:\n"
        "  0  every file was converted\n"
        "  1  some file could not be converted\n"
        "  2  the arguments were not usable; nothing was converted\n";
    return text;
}

bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    std::string shortOptions = ":";  // ':' reports a missing value apart from an unknown option
    std::vector<option> longOptions;
    for (int i = 0; i < kOptionCount; ++i) {
        const bool takesValue = kOptions[i].valueName != nullptr;
        if (kOptions[i].shortName != 0) shortOptions += std::string(1, kOptions[i].shortName) + (takesValue ? ":" : "");
        longOptions.push_back({kOptions[i].longName, takesValue ? required_argument : no_argument, nullptr,
                               OptionCode(i)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    std::vector<std::string> words(args);
    std::vector<char*> argv;
    static char programName[] = "lexaro-convert";
    argv.push_back(programName);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    optind = 0;  // glibc: start afresh, so the parser can run more than once
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        const int index = IndexOfCode(code);
        if (code == '?' || code == ':' || index < 0) {
            error = DescribeError(code, argv.data(), optind);
            return false;
        }
        if (!kOptions[index].apply(options, optarg != nullptr ? optarg : "", error)) return false;
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    return CheckCombination(options, error);
}

}  // namespace lexaro
