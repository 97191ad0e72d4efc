#include "layout/ColumnDetection.h"

#include <algorithm>
#include <cmath>

namespace lexaro {

namespace {

// A row of more side-by-side lines than this is scanned in windows, so that
// a page of scattered glyphs costs time linear in its lines.
constexpr std::size_t kSideBySideWindow = kMaxColumns + 1;

}  // namespace

bool RectsOverlap(const ColumnRect& p, const ColumnRect& t) { return !(p.x > t.x + t.w) && !(t.x > p.x + p.w); }

ColumnRect ColumnDetector::lineRect(std::size_t i) {
    const CharRecord& r = line(i);
    ColumnRect rect;
    rect.x = static_cast<float>(r.x);
    rect.y = static_cast<float>(r.top);
    rect.w = static_cast<float>(r.lineWidth);
    rect.h = static_cast<float>(r.yMax - r.top);
    return rect;
}

bool ColumnDetector::overlapHorizontally(std::size_t a, std::size_t b) {
    const CharRecord& A = line(a);
    const CharRecord& B = line(b);
    return !(A.x + A.lineWidth < B.x) && !(B.x + B.lineWidth < A.x);
}

bool ColumnDetector::verticallyApart(std::size_t a, std::size_t b) {
    const CharRecord& A = line(a);
    const CharRecord& B = line(b);
    return A.lineBottom < B.lineTop || B.lineBottom < A.lineTop;
}

int ColumnDetector::overlapCount(const ColumnRect& t, const std::vector<ColumnRect>& list) const {
    int n = 0;
    for (const ColumnRect& q : list)
        if (RectsOverlap(q, t)) ++n;
    return n;
}

bool ColumnDetector::conflicts(const std::vector<ColumnRect>& p, const std::vector<ColumnRect>& q) const {
    if (!q.empty())
        for (const ColumnRect& r : p)
            if (overlapCount(r, q) >= 2) return true;
    if (!p.empty())
        for (const ColumnRect& r : q)
            if (overlapCount(r, p) >= 2) return true;
    return false;
}

void ColumnDetector::PublishColumns() {
    if (owner_ == kNoOwner) return;
    std::stable_sort(rects_.begin(), rects_.end(),
                     [](const ColumnRect& a, const ColumnRect& b) { return a.x < b.x; });
    // The owner keeps the leftmost columns; lines of the others fall back to
    // the first column.
    const std::size_t kept = std::min<std::size_t>(rects_.size(), kMaxColumns);
    CharRecord& g = line(owner_);
    g.columnCount = static_cast<int>(kept);
    g.columnRects.assign(rects_.begin(), rects_.begin() + static_cast<std::ptrdiff_t>(kept));
}

void ColumnDetector::MergeRect(const ColumnRect& t) {
    for (ColumnRect& q : rects_) {
        if (!RectsOverlap(q, t)) continue;
        const float x = std::trunc(std::min(q.x, t.x));
        const float y = std::trunc(std::min(q.y, t.y));
        const float w = std::trunc(std::max(q.x + q.w, t.x + t.w)) - x;
        const float h = std::trunc(std::max(q.y + q.h, t.y + t.h)) - y;
        q = ColumnRect{x, y, w, h};
    }
    PublishColumns();
}

void ColumnDetector::AddRect(const ColumnRect& rect) {
    // A section keeps no more columns than this; lines of further blocks go
    // to the first column.
    if (rects_.size() < static_cast<std::size_t>(kMaxColumns)) rects_.push_back(rect);
}

void ColumnDetector::CloseSection(std::size_t l) {
    line(l).sectionStart = true;
    owner_ = kNoOwner;
    rects_.clear();
}

void ColumnDetector::CloseOwnerSection() {
    if (owner_ != kNoOwner) {
        CloseSection(owner_);
    } else {
        rects_.clear();
    }
}

void ColumnDetector::PlaceLine(std::size_t l) {
    const ColumnRect rect = lineRect(l);
    const int m = overlapCount(rect, rects_);
    if (m == 0 && !rects_.empty()) {
        AddRect(rect);
        PublishColumns();
    } else if (m == 1) {
        MergeRect(rect);
    }
}

void ColumnDetector::Test(std::size_t l) {
    const ColumnRect rect = lineRect(l);
    const int m = overlapCount(rect, rects_);
    if (m >= 2) {
        PublishColumns();
        CloseSection(l);
    } else if (m == 1) {
        MergeRect(rect);
    } else if (!rects_.empty()) {
        AddRect(rect);
        PublishColumns();
    }
}

void ColumnDetector::DetectColumns() {
    rects_.clear();
    owner_ = kNoOwner;
    const std::size_t n = heads_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (verticallyApart(i, i + 1)) {
            ScanSideBySide(i + 1);
        } else if (!overlapHorizontally(i, i + 1)) {
            if (!rects_.empty()) {
                ScanSideBySide(i + 1);
            } else {
                owner_ = i;
                line(i).sectionStart = true;
                AddRect(lineRect(i));
                AddRect(lineRect(i + 1));
                PublishColumns();
            }
        }
    }
}

void ColumnDetector::ScanSideBySide(std::size_t a) {
    const std::size_t n = heads_.size();
    const std::size_t end = std::min(n, a + kSideBySideWindow);
    std::size_t c = a + 1;
    while (c < end && sideBySide(c, a)) ++c;

    if (CheckSectionBreak(a, c)) {
        line(a).sectionStart = true;
        owner_ = kNoOwner;
        rects_.clear();
        return;
    }
    if (a + 1 == n) {
        if (conflicts(rects_, {lineRect(a)})) {
            PublishColumns();
            CloseSection(a);
        } else {
            PlaceLine(a);
        }
        return;
    }
    if (c == a + 1) {
        Test(a);
        return;
    }
    for (std::size_t p = a; p < c; ++p) {
        for (std::size_t l = p + 1; l < c; ++l) {
            if (overlapHorizontally(p, l) || verticallyApart(p, l)) {
                Test(p);
            } else if (conflicts(rects_, {lineRect(p), lineRect(l)})) {
                PublishColumns();
                CloseOwnerSection();
                return;
            } else {
                PlaceLine(p);
            }
        }
    }
}

bool ColumnDetector::CheckSectionBreak(std::size_t a, std::size_t c) {
    if (a == 0 || c < 2) return false;
    for (std::size_t p = a - 1; p + 1 < c; ++p) {
        for (std::size_t m = p + 1; m < c; ++m) {
            if (overlapHorizontally(p, m) || verticallyApart(p, m)) {
                if (overlapCount(lineRect(p), rects_) >= 2) {
                    CloseSection(p);
                    return true;
                }
            } else if (conflicts(rects_, {lineRect(p), lineRect(m)})) {
                CloseOwnerSection();
                return true;
            }
        }
    }
    return false;
}

}  // namespace lexaro
