#include "layout/ColumnDetection.h"

#include <algorithm>
#include <cmath>

namespace lexaro {

bool RectsOverlap(const ColumnRect& p, const ColumnRect& t) { return !(p.x > t.x + t.w) && !(t.x > p.x + p.w); }

ColumnRect ColumnDetector::lineRect(std::size_t i) {
    const CharRecord& r = head(i);
    ColumnRect rect;
    rect.x = static_cast<float>(r.x);
    rect.y = static_cast<float>(r.top);
    rect.w = static_cast<float>(lines_[i].width);
    rect.h = static_cast<float>(r.yMax - r.top);
    return rect;
}

bool ColumnDetector::overlapHorizontally(std::size_t a, std::size_t b) {
    const double ax = head(a).x, bx = head(b).x;
    return !(ax + lines_[a].width < bx) && !(bx + lines_[b].width < ax);
}

bool ColumnDetector::verticallyApart(std::size_t a, std::size_t b) {
    const TextLine& A = lines_[a];
    const TextLine& B = lines_[b];
    return A.bottom < B.top || B.bottom < A.top;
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

void ColumnDetector::publishColumns() {
    if (owner_ == kNoOwner) return;
    std::stable_sort(rects_.begin(), rects_.end(),
                     [](const ColumnRect& a, const ColumnRect& b) { return a.x < b.x; });
    // The owner keeps the leftmost columns; lines of the others fall back to
    // the first column.
    const std::size_t kept = std::min<std::size_t>(rects_.size(), kMaxColumns);
    lines_[owner_].columnRects.assign(rects_.begin(), rects_.begin() + static_cast<std::ptrdiff_t>(kept));
}

void ColumnDetector::mergeRect(const ColumnRect& t) {
    for (ColumnRect& q : rects_) {
        if (!RectsOverlap(q, t)) continue;
        const float x = std::trunc(std::min(q.x, t.x));
        const float y = std::trunc(std::min(q.y, t.y));
        const float w = std::trunc(std::max(q.x + q.w, t.x + t.w)) - x;
        const float h = std::trunc(std::max(q.y + q.h, t.y + t.h)) - y;
        q = ColumnRect{x, y, w, h};
    }
    publishColumns();
}

void ColumnDetector::addRect(const ColumnRect& rect) {
    // A section keeps no more columns than this; lines of further blocks go
    // to the first column.
    if (rects_.size() < static_cast<std::size_t>(kMaxColumns)) rects_.push_back(rect);
}

void ColumnDetector::closeSection(std::size_t l) {
    lines_[l].sectionStart = true;
    owner_ = kNoOwner;
    rects_.clear();
}

void ColumnDetector::closeOwnerSection() {
    if (owner_ != kNoOwner) {
        closeSection(owner_);
    } else {
        rects_.clear();
    }
}

void ColumnDetector::placeLine(std::size_t l) {
    const ColumnRect rect = lineRect(l);
    const int m = overlapCount(rect, rects_);
    if (m == 0 && !rects_.empty()) {
        addRect(rect);
        publishColumns();
    } else if (m == 1) {
        mergeRect(rect);
    }
}

void ColumnDetector::placeLineOrBreakSection(std::size_t l) {
    const ColumnRect rect = lineRect(l);
    const int m = overlapCount(rect, rects_);
    if (m >= 2) {
        publishColumns();
        closeSection(l);
    } else if (m == 1) {
        mergeRect(rect);
    } else if (!rects_.empty()) {
        addRect(rect);
        publishColumns();
    }
}

void ColumnDetector::detect() {
    rects_.clear();
    owner_ = kNoOwner;
    const std::size_t n = lines_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (verticallyApart(i, i + 1)) {
            scanSideBySide(i + 1);
        } else if (!overlapHorizontally(i, i + 1)) {
            if (!rects_.empty()) {
                scanSideBySide(i + 1);
            } else {
                owner_ = i;
                lines_[i].sectionStart = true;
                addRect(lineRect(i));
                addRect(lineRect(i + 1));
                publishColumns();
            }
        }
    }
}

void ColumnDetector::scanSideBySide(std::size_t a) {
    const std::size_t n = lines_.size();
    const std::size_t end = std::min(n, a + kSideBySideWindow);
    std::size_t c = a + 1;
    while (c < end && sideBySide(c, a)) ++c;

    if (checkSectionBreak(a, c)) {
        lines_[a].sectionStart = true;
        owner_ = kNoOwner;
        rects_.clear();
        return;
    }
    if (a + 1 == n) {
        if (conflicts(rects_, {lineRect(a)})) {
            publishColumns();
            closeSection(a);
        } else {
            placeLine(a);
        }
        return;
    }
    if (c == a + 1) {
        placeLineOrBreakSection(a);
        return;
    }
    for (std::size_t p = a; p < c; ++p) {
        for (std::size_t l = p + 1; l < c; ++l) {
            if (overlapHorizontally(p, l) || verticallyApart(p, l)) {
                placeLineOrBreakSection(p);
            } else if (conflicts(rects_, {lineRect(p), lineRect(l)})) {
                publishColumns();
                closeOwnerSection();
                return;
            } else {
                placeLine(p);
            }
        }
    }
}

bool ColumnDetector::checkSectionBreak(std::size_t a, std::size_t c) {
    if (a == 0 || c < 2) return false;
    for (std::size_t p = a - 1; p + 1 < c; ++p) {
        for (std::size_t m = p + 1; m < c; ++m) {
            if (overlapHorizontally(p, m) || verticallyApart(p, m)) {
                if (overlapCount(lineRect(p), rects_) >= 2) {
                    closeSection(p);
                    return true;
                }
            } else if (conflicts(rects_, {lineRect(p), lineRect(m)})) {
                closeOwnerSection();
                return true;
            }
        }
    }
    return false;
}

}  // namespace lexaro
