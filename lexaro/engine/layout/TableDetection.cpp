#include "layout/TableDetection.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/AsciiText.h"
#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

// ---- Rules and fills from the page's shapes ----------------------------------

struct SubPath {
    std::vector<PointF> points;
    bool closed = false;
    bool curved = false;
};

std::vector<SubPath> SubPathsOf(const PageGraphic& g) {
    std::vector<SubPath> out;
    for (const PathSegment& s : g.segments) {
        if (s.skip) continue;
        if (s.kind == PathSegment::kMove || out.empty()) out.emplace_back();
        if (s.kind == PathSegment::kCurve) out.back().curved = true;
        if (s.pointCount >= 1) out.back().points.push_back(s.points[static_cast<std::size_t>(s.pointCount - 1)]);
        if (s.closes) out.back().closed = true;
    }
    return out;
}

bool Level(double a, double b) { return std::fabs(a - b) <= kRuleSlantTolerance; }

BorderStyle StrokeStyle(const PageGraphic& g) { return g.dash.empty() ? BorderStyle::kSingle : BorderStyle::kDashed; }

// A stroked edge from a to b as a rule; false when it is slanted or too short.
bool EdgeRule(PointF a, PointF b, const PageGraphic& g, std::size_t index, std::vector<TableRule>& rules) {
    if (Level(a.x, b.x) && Level(a.y, b.y)) return true;  // a point: draws nothing worth keeping
    TableRule rule;
    if (Level(a.y, b.y)) {
        rule.horizontal = true;
        rule.position = (a.y + b.y) / 2;
        rule.from = std::min(a.x, b.x);
        rule.to = std::max(a.x, b.x);
    } else if (Level(a.x, b.x)) {
        rule.horizontal = false;
        rule.position = (a.x + b.x) / 2;
        rule.from = std::min(a.y, b.y);
        rule.to = std::max(a.y, b.y);
    } else {
        return false;
    }
    if (rule.to - rule.from < kRuleMinLength) return false;
    rule.border = {StrokeStyle(g), g.strokeWeight, g.strokeRgb};
    rule.graphics.push_back(index);
    rules.push_back(std::move(rule));
    return true;
}

// The axis-aligned rectangle a subpath outlines; false for any other figure.
bool RectangleOf(const SubPath& sub, double& left, double& top, double& right, double& bottom) {
    std::vector<PointF> p;
    for (const PointF& q : sub.points)
        if (p.empty() || !(Level(p.back().x, q.x) && Level(p.back().y, q.y))) p.push_back(q);
    if (p.size() == 5 && Level(p.front().x, p.back().x) && Level(p.front().y, p.back().y)) p.pop_back();
    if (p.size() != 4 || sub.curved) return false;
    for (std::size_t k = 0; k < 4; ++k) {
        const PointF& a = p[k];
        const PointF& b = p[(k + 1) % 4];
        if (!Level(a.x, b.x) && !Level(a.y, b.y)) return false;
    }
    left = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
    right = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    top = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    bottom = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    return true;
}

// A filled rectangle: a thin one is a rule, a larger one a fill.
bool FilledRectangle(const SubPath& sub, const PageGraphic& g, std::size_t index, TableDrawing& drawing) {
    double left, top, right, bottom;
    if (!RectangleOf(sub, left, top, right, bottom)) return false;
    const double w = right - left, h = bottom - top;
    TableRule rule;
    rule.border = {BorderStyle::kSingle, std::min(w, h), g.fillRgb};
    rule.graphics.push_back(index);
    if (h <= kRuleMaxThickness && w >= kRuleMinLength && w > h) {
        rule.horizontal = true;
        rule.position = (top + bottom) / 2;
        rule.from = left;
        rule.to = right;
        drawing.rules.push_back(std::move(rule));
    } else if (w <= kRuleMaxThickness && h >= kRuleMinLength) {
        rule.horizontal = false;
        rule.position = (left + right) / 2;
        rule.from = top;
        rule.to = bottom;
        drawing.rules.push_back(std::move(rule));
    } else if (w >= kFillMinSize && h >= kFillMinSize) {
        drawing.fills.push_back({left, top, right, bottom, g.fillRgb, index});
    } else {
        return false;
    }
    return true;
}

// The rules and fills of one shape, added only when all of it is such.
bool AddShape(const PageGraphic& g, std::size_t index, TableDrawing& drawing) {
    if (!g.isShape || g.isSoftMask || g.shapeBox[0] == kNoShapePoint) return false;
    if ((g.filled && g.fillOpacity < 1) || (g.stroked && g.strokeOpacity < 1)) return false;
    if (g.stroked && g.strokeWeight > kRuleMaxThickness) return false;
    TableDrawing own;
    const std::vector<SubPath> subs = SubPathsOf(g);
    if (subs.empty()) return false;
    for (const SubPath& sub : subs) {
        if (sub.curved) return false;
        if (g.filled && !FilledRectangle(sub, g, index, own)) return false;
        if (!g.stroked) continue;
        const std::vector<PointF>& p = sub.points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            if (!EdgeRule(p[k], p[k + 1], g, index, own.rules)) return false;
        if (sub.closed && p.size() >= 2 && !EdgeRule(p.back(), p.front(), g, index, own.rules)) return false;
    }
    if (own.rules.empty() && own.fills.empty()) return false;
    for (TableRule& r : own.rules) drawing.rules.push_back(std::move(r));
    for (TableFill& f : own.fills) drawing.fills.push_back(f);
    return true;
}

bool SameInk(const CellBorder& a, const CellBorder& b) { return a.style == b.style && a.rgb == b.rgb; }

void Absorb(TableRule& into, const TableRule& r) {
    into.from = std::min(into.from, r.from);
    into.to = std::max(into.to, r.to);
    into.border.width = std::max(into.border.width, r.border.width);
    for (std::size_t g : r.graphics)
        if (std::find(into.graphics.begin(), into.graphics.end(), g) == into.graphics.end()) into.graphics.push_back(g);
}

}  // namespace

TableDrawing CollectTableDrawing(const std::vector<PageGraphic>& graphics) {
    TableDrawing drawing;
    drawing.usable.assign(graphics.size(), 0);
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        drawing.usable[i] = AddShape(graphics[i], i, drawing);
        if (drawing.rules.size() + drawing.fills.size() > kMaxTablePrimitives) {
            drawing = TableDrawing();
            drawing.usable.assign(graphics.size(), 0);
            return drawing;
        }
    }
    return drawing;
}

void JoinRules(std::vector<TableRule>& rules) {
    std::stable_sort(rules.begin(), rules.end(), [](const TableRule& a, const TableRule& b) {
        if (a.horizontal != b.horizontal) return a.horizontal;
        return a.position < b.position;
    });
    std::vector<TableRule> joined;
    // Runs of rules on one line (positions chained within the tolerance),
    // then, within a run, pieces that meet or overlap.
    for (std::size_t i = 0; i < rules.size();) {
        std::size_t end = i + 1;
        while (end < rules.size() && rules[end].horizontal == rules[i].horizontal &&
               rules[end].position - rules[end - 1].position <= kRuleAlignTolerance)
            ++end;
        std::vector<TableRule> run(rules.begin() + static_cast<std::ptrdiff_t>(i),
                                   rules.begin() + static_cast<std::ptrdiff_t>(end));
        std::stable_sort(run.begin(), run.end(), [](const TableRule& a, const TableRule& b) { return a.from < b.from; });
        const std::size_t first = joined.size();
        for (const TableRule& r : run) {
            bool merged = false;
            for (std::size_t k = first; k < joined.size() && !merged; ++k)
                if (SameInk(joined[k].border, r.border) && r.from <= joined[k].to + kRuleJoinGap) {
                    Absorb(joined[k], r);
                    merged = true;
                }
            if (!merged) joined.push_back(r);
        }
        i = end;
    }
    // Two parallel rules of one extent close together: a double rule.
    std::vector<char> gone(joined.size(), 0);
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (gone[i]) continue;
        for (std::size_t k = i + 1; k < joined.size(); ++k) {
            TableRule& a = joined[i];
            const TableRule& b = joined[k];
            if (b.horizontal != a.horizontal || b.position - a.position > kDoubleRuleGap) break;
            if (gone[k] || b.position - a.position <= kRuleAlignTolerance || !SameInk(a.border, b.border)) continue;
            if (std::fabs(a.from - b.from) > kRuleJoinGap || std::fabs(a.to - b.to) > kRuleJoinGap) continue;
            a.position = (a.position + b.position) / 2;
            Absorb(a, b);
            a.border.style = BorderStyle::kDouble;
            gone[k] = 1;
            break;
        }
    }
    rules.clear();
    for (std::size_t i = 0; i < joined.size(); ++i)
        if (!gone[i]) rules.push_back(std::move(joined[i]));
}

namespace {

// ---- Text pieces ---------------------------------------------------------------

// A stretch of a line's glyphs with no cell-wide gap inside: [begin, end) of its glyph list.
struct Chunk {
    std::size_t begin = 0, end = 0;
    double left = 0, right = 0;
};

double GlyphCentre(const CharRecord& r) { return r.x + r.width / 2; }

double SpaceWidthOf(const CharRecord& r) { return r.spaceWidth > 0 ? r.spaceWidth : r.fontSize / 4; }

std::vector<Chunk> ChunksOf(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs) {
    std::vector<Chunk> chunks;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const CharRecord& r = records[glyphs[k]];
        if (IsAllSpace(r.text)) continue;
        const double gapLimit = std::max(kCellMinGap, kCellGapSpaces * SpaceWidthOf(r));
        if (!chunks.empty() && r.x - chunks.back().right < gapLimit) {
            chunks.back().end = k + 1;
            chunks.back().right = std::max(chunks.back().right, r.x + r.width);
        } else {
            chunks.push_back({k, k + 1, r.x, r.x + r.width});
        }
    }
    return chunks;
}

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

bool Near(const Box& a, const Box& b, double tolerance) {
    return a.left <= b.right + tolerance && b.left <= a.right + tolerance && a.top <= b.bottom + tolerance &&
           b.top <= a.bottom + tolerance;
}

bool Inside(const Box& inner, const Box& outer, double tolerance) {
    return inner.left >= outer.left - tolerance && inner.right <= outer.right + tolerance &&
           inner.top >= outer.top - tolerance && inner.bottom <= outer.bottom + tolerance;
}

Box RuleBox(const TableRule& r) {
    const double half = r.border.width / 2;
    if (r.horizontal) return {r.from, r.position - half, r.to, r.position + half};
    return {r.position - half, r.from, r.position + half, r.to};
}

Box FillBox(const TableFill& f) { return {f.left, f.top, f.right, f.bottom}; }

bool IsWhite(const std::array<unsigned char, 3>& rgb) { return rgb[0] == 0xFF && rgb[1] == 0xFF && rgb[2] == 0xFF; }

struct UnionFind {
    std::vector<std::size_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), std::size_t{0}); }
    std::size_t find(std::size_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    }
    void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

// Values within the tolerance of their neighbour become one, their mean.
std::vector<double> ClusterValues(std::vector<double> values, double tolerance) {
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (count > 0 && values[i] - values[i - 1] > tolerance) {
            out.push_back(sum / count);
            sum = 0;
            count = 0;
        }
        sum += values[i];
        ++count;
    }
    if (count > 0) out.push_back(sum / count);
    return out;
}

// One table's drawing: its rules and fills, and its box.
struct Cluster {
    std::vector<std::size_t> rules, fills;
    Box box{kFarTop, kFarTop, -kFarTop, -kFarTop};
};

// ---- The page's tables -----------------------------------------------------------

class TableFinder {
public:
    TableFinder(std::vector<CharRecord>& records, std::vector<TextLine>& lines, const std::vector<PageGraphic>& graphics)
        : records_(records), lines_(lines), graphics_(graphics) {}

    std::vector<TextTable> find();

private:
    // A piece of a line inside a table: its glyphs, in one cell.
    struct Piece {
        std::size_t line = 0;  // the line it comes from
        std::vector<std::size_t> glyphs;
        int row = 0, firstColumn = 0, lastColumn = 0;
    };
    struct Candidate {
        TextTable table;
        Cluster cluster;
        std::vector<Piece> pieces;
        std::vector<std::size_t> lines;  // lines wholly or partly inside
        std::vector<int> owner;  // per slot: its cell's top-left slot
        bool fullGrid = false;
    };

    std::vector<Cluster> clusters();
    bool proseBetween(double top, double bottom, double left, double right) const;
    bool buildGrid(Candidate& c);
    std::vector<double> textColumns(const Candidate& c, const std::vector<Piece>& pieces) const;
    std::vector<char> splitBandsByText(Candidate& c, const std::vector<Piece>& pieces) const;
    std::vector<std::vector<char>> filledColumns(const Candidate& c, const std::vector<Piece>& pieces,
                                                 const std::vector<std::vector<std::size_t>>& rows) const;
    std::vector<char> continuationRows(const std::vector<std::vector<std::size_t>>& rows,
                                       const std::vector<std::vector<char>>& filled) const;
    std::vector<Piece> piecesInside(const Box& box, std::vector<std::size_t>& touched) const;
    bool placePieces(Candidate& c);
    void mergeSlots(Candidate& c);
    bool ruleAlong(bool horizontal, double position, double from, double to) const;
    void buildCells(Candidate& c);
    void markUse(const Candidate& c, std::vector<char>& ruleUsed, std::vector<char>& fillUsed) const;
    void dressCells(Candidate& c, const std::vector<char>& absorbed) const;
    void takeLines(std::vector<Candidate>& found);
    bool acceptable(Candidate& c, bool ruled) const;
    void findUnruled(std::vector<Candidate>& found, std::vector<char>& lineTaken);
    int cellsOfRow(const std::vector<std::size_t>& row) const;

    int rowOf(const TextTable& t, double y) const;
    int columnOf(const TextTable& t, double x) const;

    std::vector<CharRecord>& records_;
    std::vector<TextLine>& lines_;
    const std::vector<PageGraphic>& graphics_;
    TableDrawing drawing_;
    std::vector<std::vector<Chunk>> chunks_;  // per line
};

bool TableFinder::proseBetween(double top, double bottom, double left, double right) const {
    const double width = right - left;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const TextLine& line = lines_[l];
        const double middle = (line.top + line.bottom) / 2;
        if (middle <= top || middle >= bottom) continue;
        for (const Chunk& c : chunks_[l])
            if (c.right > left && c.left < right && c.right - c.left > kProseChunkShare * width) return true;
    }
    return false;
}

std::vector<Cluster> TableFinder::clusters() {
    const std::vector<TableRule>& rules = drawing_.rules;
    const std::vector<TableFill>& fills = drawing_.fills;
    const std::size_t n = rules.size() + fills.size();
    std::vector<Box> boxes(n);
    std::vector<char> member(n, 0);  // white fills join later, by lying inside
    for (std::size_t i = 0; i < rules.size(); ++i) {
        boxes[i] = RuleBox(rules[i]);
        member[i] = 1;
    }
    for (std::size_t j = 0; j < fills.size(); ++j) {
        boxes[rules.size() + j] = FillBox(fills[j]);
        member[rules.size() + j] = !IsWhite(fills[j].rgb);
    }
    UnionFind sets(n);
    for (std::size_t a = 0; a < n; ++a) {
        if (!member[a]) continue;
        for (std::size_t b = a + 1; b < n; ++b)
            if (member[b] && Near(boxes[a], boxes[b], kTableTouchTolerance)) sets.join(a, b);
    }
    // Level rules and fills of one extent, one above the other, with no
    // prose between them: the rules of one table (top, middle and bottom
    // rules; banded rows). Each is linked to the next one down.
    std::vector<std::size_t> level;
    for (std::size_t i = 0; i < n; ++i)
        if (member[i] && (i >= rules.size() || rules[i].horizontal)) level.push_back(i);
    std::stable_sort(level.begin(), level.end(), [&](std::size_t a, std::size_t b) { return boxes[a].top < boxes[b].top; });
    const double sameEdge = 2 * kRuleJoinGap;
    for (std::size_t k = 0; k < level.size(); ++k) {
        const Box& p = boxes[level[k]];
        for (std::size_t m = k + 1; m < level.size(); ++m) {
            const Box& q = boxes[level[m]];
            if (std::fabs(p.left - q.left) > sameEdge || std::fabs(p.right - q.right) > sameEdge) continue;
            if (sets.find(level[k]) != sets.find(level[m]) && !proseBetween(p.bottom, q.top, std::min(p.left, q.left),
                                                                            std::max(p.right, q.right)))
                sets.join(level[k], level[m]);
            break;  // the next one of the same extent only
        }
    }
    std::vector<Cluster> out;
    std::vector<std::size_t> index(n, static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < n; ++i) {
        if (!member[i]) continue;
        const std::size_t root = sets.find(i);
        if (index[root] == static_cast<std::size_t>(-1)) {
            index[root] = out.size();
            out.emplace_back();
        }
        Cluster& c = out[index[root]];
        if (i < rules.size())
            c.rules.push_back(i);
        else
            c.fills.push_back(i - rules.size());
        const Box& b = boxes[i];
        // The box by the rules' middles: a table's edges are its rules' lines.
        Box edge = b;
        if (i < rules.size()) {
            const TableRule& r = rules[i];
            edge = r.horizontal ? Box{r.from, r.position, r.to, r.position} : Box{r.position, r.from, r.position, r.to};
        }
        c.box = {std::min(c.box.left, edge.left), std::min(c.box.top, edge.top), std::max(c.box.right, edge.right),
                 std::max(c.box.bottom, edge.bottom)};
    }
    for (std::size_t j = 0; j < fills.size(); ++j) {
        if (member[rules.size() + j]) continue;
        for (Cluster& c : out)
            if (Inside(boxes[rules.size() + j], c.box, kTableTouchTolerance)) {
                c.fills.push_back(j);
                break;
            }
    }
    return out;
}

// The pieces of the lines whose middle lies in the box: glyphs whose centre
// lies inside it, split at cell-wide gaps.
std::vector<TableFinder::Piece> TableFinder::piecesInside(const Box& box, std::vector<std::size_t>& touched) const {
    std::vector<Piece> pieces;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const TextLine& line = lines_[l];
        const double middle = (line.top + line.bottom) / 2;
        if (middle <= box.top || middle >= box.bottom) continue;
        std::vector<std::size_t> inside;
        for (std::size_t g : line.glyphs) {
            const double x = GlyphCentre(records_[g]);
            if (x > box.left && x < box.right) inside.push_back(g);
        }
        if (inside.empty()) continue;
        touched.push_back(l);
        for (const Chunk& c : ChunksOf(records_, inside)) {
            Piece p;
            p.line = l;
            p.glyphs.assign(inside.begin() + static_cast<std::ptrdiff_t>(c.begin),
                            inside.begin() + static_cast<std::ptrdiff_t>(c.end));
            pieces.push_back(std::move(p));
        }
    }
    return pieces;
}

double PieceLeft(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs) {
    double left = kFarTop;
    for (std::size_t g : glyphs)
        if (!IsAllSpace(records[g].text)) left = std::min(left, records[g].x);
    return left;
}

double PieceRight(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs) {
    double right = -kFarTop;
    for (std::size_t g : glyphs)
        if (!IsAllSpace(records[g].text)) right = std::max(right, records[g].x + records[g].width);
    return right;
}

// Text rows: lines that overlap vertically, by their line indices.
std::vector<std::vector<std::size_t>> TextRows(const std::vector<TextLine>& lines, std::vector<std::size_t> touched) {
    std::sort(touched.begin(), touched.end(),
              [&](std::size_t a, std::size_t b) { return lines[a].top < lines[b].top; });
    std::vector<std::vector<std::size_t>> rows;
    double bottom = -kFarTop;
    for (std::size_t l : touched) {
        const double middle = (lines[l].top + lines[l].bottom) / 2;
        if (rows.empty() || middle > bottom) {
            rows.emplace_back();
            bottom = lines[l].bottom;
        }
        rows.back().push_back(l);
        bottom = std::max(bottom, lines[l].bottom);
    }
    return rows;
}

// Column edges from text: the rows with the most pieces set the columns.
std::vector<double> TableFinder::textColumns(const Candidate& c, const std::vector<Piece>& pieces) const {
    const std::vector<std::vector<std::size_t>> rows = TextRows(lines_, c.lines);
    std::vector<std::vector<const Piece*>> byRow(rows.size());
    for (const Piece& p : pieces)
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (std::find(rows[r].begin(), rows[r].end(), p.line) != rows[r].end()) byRow[r].push_back(&p);
    std::size_t most = 0;
    for (const auto& row : byRow) most = std::max(most, row.size());
    if (most < 2 || most > static_cast<std::size_t>(kMaxTableColumns)) return {};
    std::vector<double> left(most, kFarTop), right(most, -kFarTop);
    for (auto& row : byRow) {
        if (row.size() != most) continue;
        std::sort(row.begin(), row.end(), [&](const Piece* a, const Piece* b) {
            return PieceLeft(records_, a->glyphs) < PieceLeft(records_, b->glyphs);
        });
        for (std::size_t k = 0; k < most; ++k) {
            left[k] = std::min(left[k], PieceLeft(records_, row[k]->glyphs));
            right[k] = std::max(right[k], PieceRight(records_, row[k]->glyphs));
        }
    }
    std::vector<double> edges{c.cluster.box.left};
    for (std::size_t k = 0; k + 1 < most; ++k) {
        if (right[k] >= left[k + 1]) return {};  // the columns overlap: not a grid
        edges.push_back((right[k] + left[k + 1]) / 2);
    }
    edges.push_back(c.cluster.box.right);
    return edges;
}

// The columns each text row fills, by the pieces' edges.
std::vector<std::vector<char>> TableFinder::filledColumns(const Candidate& c, const std::vector<Piece>& pieces,
                                                          const std::vector<std::vector<std::size_t>>& rows) const {
    const TextTable& t = c.table;
    std::vector<std::vector<char>> filled(rows.size(), std::vector<char>(static_cast<std::size_t>(t.columns()), 0));
    for (const Piece& p : pieces)
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (std::find(rows[r].begin(), rows[r].end(), p.line) == rows[r].end()) continue;
            const int first = columnOf(t, PieceLeft(records_, p.glyphs) + kRuleAlignTolerance);
            const int last = std::max(first, columnOf(t, PieceRight(records_, p.glyphs) - kRuleAlignTolerance));
            for (int col = first; col <= last; ++col) filled[r][static_cast<std::size_t>(col)] = 1;
        }
    return filled;
}

// Text rows that continue the cells of the row above: the row fills only
// columns the row above fills and leaves some of them empty, and its
// baseline is no further from the one above than rows stand apart. Where
// rows stand as close as a cell's lines, only a row that leaves the first
// column and most of the row's cells empty continues it (a label down two
// rows leaves only one; a list set in two column pairs ends with a row
// that fills the first pair).
std::vector<char> TableFinder::continuationRows(const std::vector<std::vector<std::size_t>>& rows,
                                                const std::vector<std::vector<char>>& filled) const {
    const auto count = [](const std::vector<char>& v) { return static_cast<int>(std::count(v.begin(), v.end(), 1)); };
    const auto baseline = [&](std::size_t r) { return lines_[rows[r].front()].baseline; };
    const auto size = [&](std::size_t r) {
        return std::max(records_[lines_[rows[r].front()].glyphs.front()].fontSize, 1.0);
    };
    const auto within = [&](std::size_t r, const std::vector<char>& above) {
        if (count(filled[r]) == 0 || count(filled[r]) >= count(above)) return false;
        for (std::size_t col = 0; col < above.size(); ++col)
            if (filled[r][col] && !above[col]) return false;
        return std::fabs(size(r) - size(r - 1)) <= kContinuationSizeChange * size(r - 1);
    };
    // Rows that plainly start a new row give the table's row pitch.
    double rowPitch = kFarTop;
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (!within(r, filled[r - 1])) rowPitch = std::min(rowPitch, baseline(r) - baseline(r - 1));
    std::vector<char> continues(rows.size(), 0);
    std::size_t head = 0;  // the text row that starts the current table row
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const double pitch = baseline(r) - baseline(r - 1);
        const bool tighter = pitch < rowPitch - kContinuationPitchMargin * size(r);
        const bool mostlyEmpty = !filled[r][0] && 2 * count(filled[r]) <= count(filled[head]);
        const bool close = rowPitch < kFarTop ? pitch <= rowPitch + kContinuationPitchMargin * size(r)
                                              : pitch <= kContinuationMaxPitch * size(r);
        if (within(r, filled[head]) && close && (tighter || mostlyEmpty))
            continues[r] = 1;
        else
            head = r;
    }
    return continues;
}

// Between rules that leave rows unruled, each text row is a row of its own,
// unless it continues the cells of the row above; which text rows do.
std::vector<char> TableFinder::splitBandsByText(Candidate& c, const std::vector<Piece>& pieces) const {
    const std::vector<std::vector<std::size_t>> rows = TextRows(lines_, c.lines);
    const std::vector<char> continues = c.table.columns() > 0 ? continuationRows(rows, filledColumns(c, pieces, rows))
                                                              : std::vector<char>(rows.size(), 0);
    std::vector<double>& edges = c.table.rowY;
    std::vector<double> added;
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        double bottom = -kFarTop, top = kFarTop;
        for (std::size_t l : rows[r]) bottom = std::max(bottom, lines_[l].bottom);
        for (std::size_t l : rows[r + 1]) top = std::min(top, lines_[l].top);
        const double upper = (lines_[rows[r].front()].top + lines_[rows[r].front()].bottom) / 2;
        const double lower = (lines_[rows[r + 1].front()].top + lines_[rows[r + 1].front()].bottom) / 2;
        // Rows in one band only: a rule between them already parts them.
        bool ruled = false;
        for (double y : edges)
            if (y > upper && y < lower) ruled = true;
        if (!ruled && !continues[r + 1]) added.push_back(top > bottom ? (top + bottom) / 2 : (upper + lower) / 2);
    }
    edges.insert(edges.end(), added.begin(), added.end());
    std::sort(edges.begin(), edges.end());
    return continues;
}

bool TableFinder::buildGrid(Candidate& c) {
    const Box& box = c.cluster.box;
    if (box.right - box.left < 2 * kRuleMinLength || box.bottom - box.top < kRuleMinLength) return false;
    std::vector<double> ys{box.top, box.bottom}, xs{box.left, box.right};
    for (std::size_t i : c.cluster.rules) {
        const TableRule& r = drawing_.rules[i];
        (r.horizontal ? ys : xs).push_back(r.position);
        if (!r.horizontal && r.position > box.left + kRuleAlignTolerance && r.position < box.right - kRuleAlignTolerance)
            c.fullGrid = true;
    }
    for (std::size_t j : c.cluster.fills) {
        ys.push_back(drawing_.fills[j].top);
        ys.push_back(drawing_.fills[j].bottom);
    }
    c.table.rowY = ClusterValues(ys, kRuleAlignTolerance);
    std::vector<Piece> pieces = piecesInside(box, c.lines);
    if (c.lines.empty()) return false;
    if (c.fullGrid) {
        c.table.columnX = ClusterValues(xs, kRuleAlignTolerance);
    } else {
        c.table.columnX = textColumns(c, pieces);
        splitBandsByText(c, pieces);
    }
    c.table.rowY = ClusterValues(c.table.rowY, kRuleAlignTolerance);
    const int rows = c.table.rows(), columns = c.table.columns();
    if (rows < 1 || columns < 2 || rows > kMaxTableRows || columns > kMaxTableColumns) return false;
    c.pieces = std::move(pieces);
    return true;
}

int TableFinder::rowOf(const TextTable& t, double y) const {
    for (int r = 0; r < t.rows(); ++r)
        if (y < t.rowY[static_cast<std::size_t>(r) + 1]) return r;
    return t.rows() - 1;
}

int TableFinder::columnOf(const TextTable& t, double x) const {
    for (int c = 0; c < t.columns(); ++c)
        if (x < t.columnX[static_cast<std::size_t>(c) + 1]) return c;
    return t.columns() - 1;
}

// Each piece's row and columns; a piece across a ruled column edge is cut there.
bool TableFinder::placePieces(Candidate& c) {
    const TextTable& t = c.table;
    std::vector<Piece> placed;
    for (Piece& p : c.pieces) {
        const TextLine& line = lines_[p.line];
        p.row = rowOf(t, (line.top + line.bottom) / 2);
        const double tolerance = kRuleAlignTolerance;
        p.firstColumn = columnOf(t, PieceLeft(records_, p.glyphs) + tolerance);
        p.lastColumn = columnOf(t, PieceRight(records_, p.glyphs) - tolerance);
        if (p.lastColumn < p.firstColumn) p.lastColumn = p.firstColumn;
        if (p.firstColumn == p.lastColumn || !c.fullGrid) {
            placed.push_back(std::move(p));
            continue;
        }
        // Ruled columns: glyphs by their centres, unless no rule parts them.
        std::vector<Piece> cut;
        for (std::size_t g : p.glyphs) {
            const int column = columnOf(t, GlyphCentre(records_[g]));
            if (cut.empty() || cut.back().firstColumn != column) {
                Piece q;
                q.line = p.line;
                q.row = p.row;
                q.firstColumn = q.lastColumn = column;
                cut.push_back(std::move(q));
            }
            cut.back().glyphs.push_back(g);
        }
        for (Piece& q : cut) placed.push_back(std::move(q));
    }
    c.pieces = std::move(placed);
    return true;
}

// A rule along the line at position covers most of [from, to].
bool TableFinder::ruleAlong(bool horizontal, double position, double from, double to) const {
    double covered = 0;
    for (const TableRule& r : drawing_.rules) {
        if (r.horizontal != horizontal || std::fabs(r.position - position) > kRuleAlignTolerance) continue;
        covered += std::max(0.0, std::min(r.to, to) - std::max(r.from, from));
    }
    return covered >= kBorderSideCover * (to - from);
}

void TableFinder::mergeSlots(Candidate& c) {
    const TextTable& t = c.table;
    const int rows = t.rows(), columns = t.columns();
    UnionFind slots(static_cast<std::size_t>(rows * columns));
    const auto slot = [&](int r, int col) { return static_cast<std::size_t>(r * columns + col); };
    if (c.fullGrid) {
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col + 1 < columns; ++col)
                if (!ruleAlong(false, t.columnX[static_cast<std::size_t>(col) + 1], t.rowY[static_cast<std::size_t>(r)],
                               t.rowY[static_cast<std::size_t>(r) + 1]))
                    slots.join(slot(r, col), slot(r, col + 1));
        for (int r = 0; r + 1 < rows; ++r)
            for (int col = 0; col < columns; ++col)
                if (!ruleAlong(true, t.rowY[static_cast<std::size_t>(r) + 1], t.columnX[static_cast<std::size_t>(col)],
                               t.columnX[static_cast<std::size_t>(col) + 1]))
                    slots.join(slot(r, col), slot(r + 1, col));
    } else {
        for (const Piece& p : c.pieces)
            for (int col = p.firstColumn; col < p.lastColumn; ++col) slots.join(slot(p.row, col), slot(p.row, col + 1));
    }
    // Each group of slots must be a rectangle; a group that is not is split
    // into its slots.
    c.owner.assign(static_cast<std::size_t>(rows * columns), -1);
    std::vector<int> r0(c.owner.size(), rows), r1(c.owner.size(), -1), c0(c.owner.size(), columns),
        c1(c.owner.size(), -1), count(c.owner.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) {
            const std::size_t g = slots.find(slot(r, col));
            r0[g] = std::min(r0[g], r);
            r1[g] = std::max(r1[g], r);
            c0[g] = std::min(c0[g], col);
            c1[g] = std::max(c1[g], col);
            ++count[g];
        }
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) {
            const std::size_t g = slots.find(slot(r, col));
            const bool rectangle = (r1[g] - r0[g] + 1) * (c1[g] - c0[g] + 1) == count[g];
            c.owner[slot(r, col)] = rectangle ? static_cast<int>(slot(r0[g], c0[g])) : static_cast<int>(slot(r, col));
        }
}

void TableFinder::buildCells(Candidate& c) {
    TextTable& t = c.table;
    const int columns = t.columns();
    std::vector<int> cellOf(c.owner.size(), -1);
    for (std::size_t s = 0; s < c.owner.size(); ++s) {
        const int owner = c.owner[s];
        if (static_cast<int>(s) == owner) {
            cellOf[s] = static_cast<int>(t.cells.size());
            TableCell cell;
            cell.row = owner / columns;
            cell.column = owner % columns;
            t.cells.push_back(cell);
        }
    }
    for (std::size_t s = 0; s < c.owner.size(); ++s) {
        TableCell& cell = t.cells[static_cast<std::size_t>(cellOf[static_cast<std::size_t>(c.owner[s])])];
        const int r = static_cast<int>(s) / columns, col = static_cast<int>(s) % columns;
        cell.rowSpan = std::max(cell.rowSpan, r - cell.row + 1);
        cell.columnSpan = std::max(cell.columnSpan, col - cell.column + 1);
    }
}

double Overlap(const Box& a, const Box& b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

Box CellBox(const TextTable& t, const TableCell& cell) {
    return {t.columnX[static_cast<std::size_t>(cell.column)], t.rowY[static_cast<std::size_t>(cell.row)],
            t.columnX[static_cast<std::size_t>(cell.column + cell.columnSpan)],
            t.rowY[static_cast<std::size_t>(cell.row + cell.rowSpan)]};
}

// Which of the table's rules lie on its grid lines, and which fills shade
// whole cells: those are the table's; the rest stay shapes.
void TableFinder::markUse(const Candidate& c, std::vector<char>& ruleUsed, std::vector<char>& fillUsed) const {
    const TextTable& t = c.table;
    const Box box{t.left(), t.top(), t.left() + t.width(), t.top() + t.height()};
    for (std::size_t i : c.cluster.rules) {
        const TableRule& r = drawing_.rules[i];
        const std::vector<double>& edges = r.horizontal ? t.rowY : t.columnX;
        bool onEdge = false;
        for (double e : edges) onEdge = onEdge || std::fabs(e - r.position) <= kRuleAlignTolerance;
        if (onEdge && Inside(RuleBox(r), box, kTableTouchTolerance + r.border.width)) ruleUsed[i] = 1;
    }
    for (std::size_t j : c.cluster.fills) {
        const Box f = FillBox(drawing_.fills[j]);
        const double area = (f.right - f.left) * (f.bottom - f.top);
        double taken = 0;
        for (const TableCell& cell : t.cells) {
            const Box b = CellBox(t, cell);
            const double cellArea = (b.right - b.left) * (b.bottom - b.top);
            const double o = Overlap(f, b);
            if (cellArea > 0 && o >= kFillCellCover * cellArea) taken += o;
        }
        if (area > 0 && taken >= kFillCellCover * area) fillUsed[j] = 1;
    }
}

// Borders and fills from the rules and fills whose shapes the table takes.
void TableFinder::dressCells(Candidate& c, const std::vector<char>& absorbed) const {
    TextTable& t = c.table;
    const auto taken = [&](const std::vector<std::size_t>& graphics) {
        for (std::size_t g : graphics)
            if (!absorbed[g]) return false;
        return !graphics.empty();
    };
    for (TableCell& cell : t.cells) {
        const Box b = CellBox(t, cell);
        const struct {
            CellSide side;
            bool horizontal;
            double position, from, to;
        } sides[] = {{kSideTop, true, b.top, b.left, b.right},
                     {kSideBottom, true, b.bottom, b.left, b.right},
                     {kSideLeft, false, b.left, b.top, b.bottom},
                     {kSideRight, false, b.right, b.top, b.bottom}};
        for (const auto& s : sides) {
            double best = 0;
            for (std::size_t i : c.cluster.rules) {
                const TableRule& r = drawing_.rules[i];
                if (r.horizontal != s.horizontal || std::fabs(r.position - s.position) > kRuleAlignTolerance ||
                    !taken(r.graphics))
                    continue;
                const double covered = std::min(r.to, s.to) - std::max(r.from, s.from);
                if (covered >= kBorderSideCover * (s.to - s.from) && covered > best) {
                    best = covered;
                    cell.borders[s.side] = r.border;
                }
            }
        }
        for (std::size_t j : c.cluster.fills) {
            const TableFill& f = drawing_.fills[j];
            const double cellArea = (b.right - b.left) * (b.bottom - b.top);
            if (taken({f.graphic}) && cellArea > 0 && Overlap(FillBox(f), b) >= kFillCellCover * cellArea) {
                cell.filled = true;
                cell.fillRgb = f.rgb;
            }
        }
    }
}

// The pieces become the cells' lines; what is left of a line outside its
// table stays a line of the page.
void TableFinder::takeLines(std::vector<Candidate>& found) {
    std::vector<std::vector<std::size_t>> taken(lines_.size());
    std::vector<TextLine> cellLines;
    std::vector<std::pair<int, int>> cellOfLine;  // table, cell
    for (std::size_t ti = 0; ti < found.size(); ++ti) {
        Candidate& c = found[ti];
        TextTable& t = c.table;
        const int columns = t.columns();
        // Per cell, per source line, the glyphs it holds.
        for (std::size_t ci = 0; ci < t.cells.size(); ++ci) {
            const TableCell& cell = t.cells[ci];
            std::vector<std::size_t> sources;
            for (const Piece& p : c.pieces) {
                const std::size_t owner = static_cast<std::size_t>(c.owner[static_cast<std::size_t>(p.row * columns + p.firstColumn)]);
                if (owner != static_cast<std::size_t>(cell.row * columns + cell.column)) continue;
                if (std::find(sources.begin(), sources.end(), p.line) == sources.end()) sources.push_back(p.line);
            }
            std::sort(sources.begin(), sources.end(), [&](std::size_t a, std::size_t b) { return lines_[a].top < lines_[b].top; });
            for (std::size_t source : sources) {
                TextLine line;
                for (const Piece& p : c.pieces) {
                    const std::size_t owner = static_cast<std::size_t>(c.owner[static_cast<std::size_t>(p.row * columns + p.firstColumn)]);
                    if (p.line != source || owner != static_cast<std::size_t>(cell.row * columns + cell.column)) continue;
                    line.glyphs.insert(line.glyphs.end(), p.glyphs.begin(), p.glyphs.end());
                    taken[source].insert(taken[source].end(), p.glyphs.begin(), p.glyphs.end());
                }
                std::sort(line.glyphs.begin(), line.glyphs.end(),
                          [&](std::size_t a, std::size_t b) { return records_[a].x < records_[b].x; });
                cellLines.push_back(std::move(line));
                cellOfLine.push_back({static_cast<int>(ti), static_cast<int>(ci)});
            }
        }
    }
    std::vector<TextLine> kept;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        if (taken[l].empty()) {
            kept.push_back(std::move(lines_[l]));
            continue;
        }
        std::sort(taken[l].begin(), taken[l].end());
        TextLine rest;
        bool text = false;
        for (std::size_t g : lines_[l].glyphs)
            if (!std::binary_search(taken[l].begin(), taken[l].end(), g)) {
                rest.glyphs.push_back(g);
                text = text || !IsAllSpace(records_[g].text);
            }
        if (text) {
            MeasureLine(records_, rest);
            kept.push_back(std::move(rest));
        }
    }
    for (std::size_t k = 0; k < cellLines.size(); ++k) {
        TextLine& line = cellLines[k];
        if (line.glyphs.empty()) continue;
        MeasureLine(records_, line);
        line.table = cellOfLine[k].first;
        line.cell = cellOfLine[k].second;
        TextTable& t = found[static_cast<std::size_t>(line.table)].table;
        line.columnOrigin = t.columnX[static_cast<std::size_t>(t.cells[static_cast<std::size_t>(line.cell)].column)];
        t.cells[static_cast<std::size_t>(line.cell)].lines.push_back(kept.size());
        kept.push_back(std::move(line));
    }
    lines_.swap(kept);
}

// A table holds text in two cells and two rows at least; a ruled one in a
// fair share of its cells, an unruled one in most of its slots.
bool TableFinder::acceptable(Candidate& c, bool ruled) const {
    std::vector<int> rowsWithText, cellsWithText;
    for (const Piece& p : c.pieces) {
        const int owner = c.owner[static_cast<std::size_t>(p.row * c.table.columns() + p.firstColumn)];
        if (std::find(cellsWithText.begin(), cellsWithText.end(), owner) == cellsWithText.end())
            cellsWithText.push_back(owner);
        if (std::find(rowsWithText.begin(), rowsWithText.end(), p.row) == rowsWithText.end())
            rowsWithText.push_back(p.row);
    }
    const double cells = static_cast<double>(c.table.cells.size());
    if (cellsWithText.size() < 2 || rowsWithText.size() < 2 || cells < 2) return false;
    if (ruled) return static_cast<double>(cellsWithText.size()) >= kRuledFilledCells * cells;
    // Unruled: only the first row may hold a cell across columns.
    for (const TableCell& cell : c.table.cells)
        if (cell.row > 0 && cell.columnSpan > 1) return false;
    const double slots = static_cast<double>(c.table.rows() * c.table.columns());
    std::size_t filled = 0;
    for (const TableCell& cell : c.table.cells)
        if (std::find(cellsWithText.begin(), cellsWithText.end(), cell.row * c.table.columns() + cell.column) !=
            cellsWithText.end())
            filled += static_cast<std::size_t>(cell.columnSpan);
    return static_cast<double>(filled) >= kUnruledFilledSlots * slots;
}

bool IsLeaderGlyph(const std::string& text) {
    return text == "." || text == "_" || text == "-" || text == "\xC2\xB7" || text == "\xE2\x80\xA6";
}

int WordsOf(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs, const Chunk& c) {
    int words = 1;
    for (std::size_t k = c.begin + 1; k < c.end; ++k) {
        const CharRecord& r = records[glyphs[k]];
        const CharRecord& p = records[glyphs[k - 1]];
        const bool blank = IsAllSpace(r.text);
        const bool gap = r.x - p.x - p.width > kSpaceGapWidths * SpaceWidthOf(p);
        if (!blank && (IsAllSpace(p.text) || gap)) ++words;
    }
    return words;
}

// The cells of a row that can be a row of an unruled table: none of them
// prose, no leaders; 0 for any other row.
int TableFinder::cellsOfRow(const std::vector<std::size_t>& row) const {
    int cells = 0;
    for (std::size_t l : row) {
        const std::vector<std::size_t>& glyphs = lines_[l].glyphs;
        for (const Chunk& c : chunks_[l]) {
            ++cells;
            if (WordsOf(records_, glyphs, c) > kUnruledMaxCellWords) return 0;
        }
        int run = 0;
        double runStart = 0;
        for (std::size_t g : glyphs) {
            const CharRecord& r = records_[g];
            if (IsAllSpace(r.text)) continue;
            if (!IsLeaderGlyph(r.text)) {
                run = 0;
                continue;
            }
            if (run++ == 0) runStart = r.x;
            if (run >= kLeaderMinGlyphs && r.x + r.width - runStart > kLeaderMinLength) return 0;
        }
    }
    return cells;
}

// Text aligned in columns over rows with no rules: blocks of rows that are
// tabular and close together, whose cells line up in kUnruledMinColumns
// columns or more.
void TableFinder::findUnruled(std::vector<Candidate>& found, std::vector<char>& lineTaken) {
    std::vector<std::size_t> free;
    for (std::size_t l = 0; l < lines_.size(); ++l)
        if (!lineTaken[l]) free.push_back(l);
    const std::vector<std::vector<std::size_t>> rows = TextRows(lines_, free);
    // Rows of two cells or more; a row of one short cell between them may
    // hold the next lines of a row's cells.
    std::vector<char> tabular(rows.size()), single(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int cells = cellsOfRow(rows[r]);
        tabular[r] = cells >= 2;
        single[r] = cells == 1;
    }
    const auto baseline = [&](std::size_t r) { return lines_[rows[r].front()].baseline; };
    const auto size = [&](std::size_t r) { return records_[lines_[rows[r].front()].glyphs.front()].fontSize; };
    for (std::size_t r = 0; r < rows.size() && found.size() < kMaxTablesPerPage;) {
        if (!tabular[r]) {
            ++r;
            continue;
        }
        std::size_t end = r + 1;
        while (end < rows.size() && (tabular[end] || single[end]) &&
               baseline(end) - baseline(end - 1) <= kUnruledRowPitch * std::max(size(end - 1), 1.0))
            ++end;
        while (!tabular[end - 1]) --end;
        const std::size_t first = r;
        r = end;
        // A block that holds one-cell rows and fails, or whose one-cell rows
        // do not all continue cells, is tried again without them: such a
        // row parts the table.
        bool withSingles = false;
        for (std::size_t k = first; k < end; ++k) withSingles = withSingles || single[k];
        const auto dropSingles = [&] {
            if (!withSingles) return;
            std::fill(single.begin() + static_cast<std::ptrdiff_t>(first),
                      single.begin() + static_cast<std::ptrdiff_t>(end), 0);
            r = first;
        };
        if (end - first < static_cast<std::size_t>(kUnruledMinRows)) {
            dropSingles();
            continue;
        }
        Candidate c;
        Box box{kFarTop, kFarTop, -kFarTop, -kFarTop};
        for (std::size_t k = first; k < end; ++k)
            for (std::size_t l : rows[k]) {
                for (const Chunk& ch : chunks_[l]) {
                    box.left = std::min(box.left, ch.left);
                    box.right = std::max(box.right, ch.right);
                }
                box.top = std::min(box.top, lines_[l].top - kUnruledRowPad);
                box.bottom = std::max(box.bottom, lines_[l].bottom + kUnruledRowPad);
            }
        // Glyphs on the box's edges count as inside it.
        box.left -= kUnruledRowPad;
        box.right += kUnruledRowPad;
        c.cluster.box = box;
        c.table.rowY = {box.top, box.bottom};
        std::vector<Piece> pieces = piecesInside(box, c.lines);
        bool stray = false;
        for (std::size_t l : c.lines) stray = stray || lineTaken[l];
        if (stray || c.lines.size() != [&] {
                std::size_t n = 0;
                for (std::size_t k = first; k < end; ++k) n += rows[k].size();
                return n;
            }()) {
            dropSingles();
            continue;
        }
        c.table.columnX = textColumns(c, pieces);
        if (c.table.columns() < kUnruledMinColumns) {
            dropSingles();
            continue;
        }
        const std::vector<char> continues = splitBandsByText(c, pieces);
        bool strayRow = false;
        for (std::size_t k = first; k < end; ++k)
            strayRow = strayRow || (single[k] && (k - first >= continues.size() || !continues[k - first]));
        if (strayRow || c.table.rows() < kUnruledMinRows || c.table.rows() > kMaxTableRows) {
            dropSingles();
            continue;
        }
        c.pieces = std::move(pieces);
        placePieces(c);
        mergeSlots(c);
        buildCells(c);
        if (!acceptable(c, false)) {
            dropSingles();
            continue;
        }
        for (std::size_t l : c.lines) lineTaken[l] = 1;
        found.push_back(std::move(c));
    }
}

std::vector<TextTable> TableFinder::find() {
    drawing_ = CollectTableDrawing(graphics_);
    JoinRules(drawing_.rules);
    chunks_.resize(lines_.size());
    for (std::size_t l = 0; l < lines_.size(); ++l) chunks_[l] = ChunksOf(records_, lines_[l].glyphs);

    std::vector<Candidate> found;
    std::vector<char> lineTaken(lines_.size(), 0);
    for (Cluster& cluster : clusters()) {
        if (found.size() >= kMaxTablesPerPage) break;
        Candidate c;
        c.cluster = std::move(cluster);
        if (!buildGrid(c) || !placePieces(c)) continue;
        // A line belongs to one table at most.
        bool clash = false;
        for (std::size_t l : c.lines) clash = clash || lineTaken[l];
        if (clash) continue;
        mergeSlots(c);
        buildCells(c);
        if (!acceptable(c, true)) continue;
        for (std::size_t l : c.lines) lineTaken[l] = 1;
        c.table.ruled = true;
        found.push_back(std::move(c));
    }
    findUnruled(found, lineTaken);
    if (found.empty()) return {};
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.table.top() < b.table.top(); });

    // Shapes all of whose rules and fills the tables take are drawn no more.
    std::vector<char> ruleUsed(drawing_.rules.size(), 0), fillUsed(drawing_.fills.size(), 0);
    for (const Candidate& c : found) markUse(c, ruleUsed, fillUsed);
    std::vector<char> absorbed = drawing_.usable;
    for (std::size_t i = 0; i < drawing_.rules.size(); ++i)
        if (!ruleUsed[i])
            for (std::size_t g : drawing_.rules[i].graphics) absorbed[g] = 0;
    for (std::size_t j = 0; j < drawing_.fills.size(); ++j)
        if (!fillUsed[j]) absorbed[drawing_.fills[j].graphic] = 0;
    for (Candidate& c : found) {
        dressCells(c, absorbed);
        for (std::size_t i : c.cluster.rules)
            for (std::size_t g : drawing_.rules[i].graphics)
                if (absorbed[g]) c.table.graphics.push_back(g);
        for (std::size_t j : c.cluster.fills)
            if (absorbed[drawing_.fills[j].graphic]) c.table.graphics.push_back(drawing_.fills[j].graphic);
    }
    takeLines(found);
    std::vector<TextTable> tables;
    for (Candidate& c : found) {
        std::vector<std::size_t>& g = c.table.graphics;
        std::sort(g.begin(), g.end());
        g.erase(std::unique(g.begin(), g.end()), g.end());
        tables.push_back(std::move(c.table));
    }
    return tables;
}

}  // namespace

std::vector<TextTable> DetectTables(std::vector<CharRecord>& records, std::vector<TextLine>& lines,
                                    const std::vector<PageGraphic>& graphics) {
    return TableFinder(records, lines, graphics).find();
}

void TakeVerticalLines(const std::vector<CharRecord>& records, std::vector<RotatedLine>& rotated,
                       std::vector<TextTable>& tables) {
    if (tables.empty()) return;
    std::vector<RotatedLine> kept;
    for (RotatedLine& line : rotated) {
        TableCell* home = nullptr;
        if (std::fabs(line.angle - 270) < kRotatedAngleTolerance) {
            // The middle of the line: its glyphs stand left of the baseline.
            const double x = line.originX - line.fontSize / 3, y = line.originY - line.length / 2;
            for (TextTable& t : tables)
                for (TableCell& cell : t.cells) {
                    const Box b = CellBox(t, cell);
                    if (x > b.left && x < b.right && y > b.top && y < b.bottom && cell.lines.empty()) home = &cell;
                }
        }
        if (!home) {
            kept.push_back(std::move(line));
            continue;
        }
        home->vertical = true;
        home->verticalLines.push_back(std::move(line));
        std::stable_sort(home->verticalLines.begin(), home->verticalLines.end(),
                         [](const RotatedLine& a, const RotatedLine& b) { return a.originX < b.originX; });
    }
    (void)records;
    rotated.swap(kept);
}

}  // namespace lexaro
