#include "structure/PdfDate.h"

#include <cctype>
#include <cstdio>

namespace lexaro {

namespace {

struct DateParts {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int offsetMinutes = 0;  // local time minus UTC
};

// Reads exactly `width` digits at pos; false (pos unchanged) otherwise.
bool ReadDigits(const std::string& s, std::size_t& pos, int width, int& value) {
    if (pos + width > s.size()) return false;
    int v = 0;
    for (int i = 0; i < width; ++i) {
        const char c = s[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    pos += width;
    return true;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool Valid(const DateParts& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month) && d.hour <= 23 && d.minute <= 59 && d.second <= 59 &&
           d.offsetMinutes > -24 * 60 && d.offsetMinutes < 24 * 60;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string InUtc(const DateParts& d) {
    if (!Valid(d)) return std::string();
    long long seconds = (DaysFromCivil(d.year, d.month, d.day) * 24 + d.hour) * 3600LL + d.minute * 60LL +
                        d.second - d.offsetMinutes * 60LL;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int y, m, day;
    CivilFromDays(days, y, m, day);
    if (y < 1 || y > 9999) return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, day, static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return buf;
}

// "Z", or a sign and hours with optional minutes; separators between them
// ("'" in PDF dates, ":" in XMP dates) are skipped.
bool ReadOffset(const std::string& s, std::size_t& pos, DateParts& d) {
    if (pos >= s.size()) return true;
    const char sign = s[pos];
    if (sign == 'Z' || sign == 'z') {
        ++pos;
        return true;
    }
    if (sign != '+' && sign != '-') return false;
    ++pos;
    int hours = 0, minutes = 0;
    if (!ReadDigits(s, pos, 2, hours)) return false;
    if (pos < s.size() && (s[pos] == '\'' || s[pos] == ':')) ++pos;
    ReadDigits(s, pos, 2, minutes);
    if (pos < s.size() && s[pos] == '\'') ++pos;
    if (hours > 23 || minutes > 59) return false;
    d.offsetMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

}  // namespace

std::string PdfDateToW3cdtf(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (text.compare(pos, 2, "D:") == 0) pos += 2;
    DateParts d;
    if (!ReadDigits(text, pos, 4, d.year)) return std::string();
    int* const fields[] = {&d.month, &d.day, &d.hour, &d.minute, &d.second};
    for (int* field : fields)
        if (!ReadDigits(text, pos, 2, *field)) break;
    if (!ReadOffset(text, pos, d)) return std::string();
    return InUtc(d);
}

std::string XmpDateToW3cdtf(const std::string& text) {
    std::size_t pos = 0;
    DateParts d;
    if (!ReadDigits(text, pos, 4, d.year)) return std::string();
    auto part = [&](char separator, int& field) {
        if (pos < text.size() && text[pos] == separator) {
            ++pos;
            return ReadDigits(text, pos, 2, field);
        }
        return false;
    };
    if (part('-', d.month) && part('-', d.day) && part('T', d.hour)) {
        if (!part(':', d.minute)) return std::string();
        if (part(':', d.second) && pos < text.size() && text[pos] == '.') {
            ++pos;
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
        }
        if (!ReadOffset(text, pos, d)) return std::string();
    }
    return pos == text.size() ? InUtc(d) : std::string();
}

}  // namespace lexaro
