/*
 * Picks the Tesseract languages to read with and checks a list given by the caller. The default
 * comes from the environment's locale, put through the table below, and joins English only if its
 * data file is on disk. A given list is split at each +, and a name is tested for form before it
 * is used in a path. Nothing is kept between calls: the environment and the disk are asked anew
 * each time.
 */
#include "text/RecognitionLanguages.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace lexaro {

namespace {

// ISO 639-1 codes of locales to Tesseract's names.
struct LocaleLanguage {
    const char* locale;
    const char* tesseract;
};

// Chinese is left out because its region decides the script; LocaleRecognitionLanguage settles it
// before it searches here.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"ar", "ara"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"}, {"de", "deu"}, {"el", "ell"},
    {"en", "eng"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fi", "fin"}, {"fr", "fra"}, {"ga", "gle"},
    {"gl", "glg"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"}, {"is", "isl"},
    {"it", "ita"}, {"ja", "jpn"}, {"ko", "kor"}, {"lt", "lit"}, {"lv", "lav"}, {"nb", "nor"}, {"nl", "nld"},
    {"nn", "nor"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"},
    {"sl", "slv"}, {"sr", "srp"}, {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
};

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The added + closes the last name, so "eng+deu" gives two names, while an empty list or a
// trailing + gives an empty name, which CheckRecognitionLanguages turns down.
std::vector<std::string> SplitLanguages(const std::string& languages) {
    std::vector<std::string> names;
    std::string name;
    for (char c : languages + "+") {
        if (c != '+') {
            name += c;
            continue;
        }
        names.push_back(name);
        name.clear();
    }
    return names;
}

bool IsInstalled(const std::string& language) {
    struct stat st;
    const std::string path = RecognitionDataFolder() + language + ".traineddata";
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string RecognitionDataFolder() {
    // Tesseract's own rule: TESSDATA_PREFIX names the folder itself.
    const char* prefix = std::getenv("TESSDATA_PREFIX");
    // An empty variable counts as unset, which also keeps folder from being empty when back() is
    // called.
    std::string folder = prefix && *prefix ? prefix : "/usr/share/tesseract-ocr/5/tessdata";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string RecognitionDataPackage(const std::string& language) {
    std::string package = "tesseract-ocr-";
    for (char c : language) package += c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return package;
}

std::string LocaleRecognitionLanguage(const std::string& locale) {
    const std::size_t end = locale.find_first_of("_.@");
    const std::string code = locale.substr(0, end);
    if (code == "zh") {
        // Chinese of Taiwan and Hong Kong is written in traditional characters.
        const std::string region = end != std::string::npos && locale[end] == '_' ? locale.substr(end + 1, 2) : "";
        return region == "TW" || region == "HK" ? "chi_tra" : "chi_sim";
    }
    for (const LocaleLanguage& l : kLocaleLanguages)
        if (code == l.locale) return l.tesseract;
    return std::string();
}

std::string DefaultRecognitionLanguages() {
    std::string locale;
    // The first variable that is not empty decides alone: LC_ALL=C with LANG=de_DE.UTF-8 gives
    // "eng", without German.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    const std::string own = LocaleRecognitionLanguage(locale);
    // Only the locale's own language is looked up on disk, English is not; the test for "eng"
    // avoids "eng+eng".
    if (own.empty() || own == "eng" || !IsInstalled(own)) return "eng";
    return "eng+" + own;
}

std::string CheckRecognitionLanguages(const std::string& languages) {
    for (const std::string& name : SplitLanguages(languages)) {
        if (name.empty() || name.size() > 32)
            return "the text recognition languages \"" + languages +
                   "\" are not a list of language names joined by + (such as eng+deu)";
        for (char c : name)
            if (!IsNameCharacter(c))
                return "\"" + name + "\" is not a text recognition language name (such as eng, deu or chi_sim)";
        // Looked up last: by now the name holds only letters, digits and underscores, so it cannot
        // lead out of the data folder.
        if (!IsInstalled(name))
            return "the text recognition data for the language \"" + name +
                   "\" is not installed (install the Debian package " + RecognitionDataPackage(name) + ")";
    }
    return std::string();
}

}  // namespace lexaro
