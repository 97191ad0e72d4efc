"""Checks a .docx package against the WordprocessingML rules strict readers enforce.

check_package(path) returns a list of problems, empty when the package is sound:
- a measure attribute whose schema type is an integer holds anything else,
- an element's children break the schema's sequence order,
- a relationship id (r:id, r:embed, ...) resolves to nothing, or a relationship
  points at a part the package lacks,
- a content-type Override names a part the package lacks, or a part has no
  content type,
- a table's rows do not fill its grid, or a cell does not end with a paragraph.
"""
import posixpath
import re
import xml.etree.ElementTree as ET
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"

# Element (w:) -> its attributes (w:) whose schema type is an integer.
INTEGER_ATTRIBUTES = {
    "sz": ["val"], "szCs": ["val"], "position": ["val"], "kern": ["val"], "w": ["val"],
    "spacing": ["val", "before", "after", "line", "beforeLines", "afterLines"],
    "ind": ["left", "right", "start", "end", "hanging", "firstLine"],
    "pgSz": ["w", "h", "code"],
    "pgMar": ["top", "right", "bottom", "left", "header", "footer", "gutter"],
    "cols": ["num", "space"], "col": ["w", "space"], "tab": ["pos"],
    "tblInd": ["w"], "top": ["w", "sz", "space"], "left": ["w", "sz", "space"], "bottom": ["w", "sz", "space"],
    "right": ["w", "sz", "space"], "tblW": ["w"], "tcW": ["w"], "gridCol": ["w"], "trHeight": ["val"],
    "gridSpan": ["val"],
}
INTEGER = re.compile(r"^(0|-?[1-9][0-9]*)$")

# Element (w:) -> its children's sequence; "*" admits any other child there
# (a choice group), children named before it must come first.
CHILD_ORDER = {
    "r": ["rPr", "*"],
    "p": ["pPr", "*"],
    "rPr": ["rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline",
            "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w",
            "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign",
            "rtl", "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange"],
    "pPr": ["pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
            "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
            "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid",
            "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection",
            "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"],
    "sectPr": ["headerReference", "footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar",
               "paperSrc", "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote",
               "titlePg", "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange"],
    "docDefaults": ["rPrDefault", "pPrDefault"],
    "tbl": ["tblPr", "tblGrid", "*"],
    "tblPr": ["tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize", "tblW",
              "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd", "tblLayout", "tblCellMar", "tblLook",
              "tblCaption", "tblDescription", "tblPrChange"],
    "tblGrid": ["gridCol", "tblGridChange"],
    "tr": ["tblPrEx", "trPr", "*"],
    "tc": ["tcPr", "*"],
    "tcPr": ["cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar",
             "textDirection", "tcFitText", "vAlign", "hideMark", "headers", "cellIns", "cellDel", "cellMerge",
             "tcPrChange"],
    "tcBorders": ["top", "start", "left", "bottom", "end", "right", "insideH", "insideV", "tl2br", "tr2bl"],
    "tblCellMar": ["top", "start", "left", "bottom", "end", "right"],
    "pgMar": [], "pgSz": [], "sz": [], "szCs": [], "ind": [],
}


def local(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def namespace(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def check_measures(part, root):
    problems = []
    for e in root.iter():
        if namespace(e.tag) != W:
            continue
        for name in INTEGER_ATTRIBUTES.get(local(e.tag), []):
            value = e.get("{%s}%s" % (W, name))
            if value is not None and not INTEGER.match(value):
                problems.append("%s: w:%s/@w:%s is not an integer: %r" % (part, local(e.tag), name, value))
    return problems


def check_order(part, root):
    problems = []
    for e in root.iter():
        if namespace(e.tag) != W or local(e.tag) not in CHILD_ORDER:
            continue
        sequence = CHILD_ORDER[local(e.tag)]
        last = -1
        for child in e:
            name = local(child.tag) if namespace(child.tag) == W else None
            if name in sequence:
                at = sequence.index(name)
            elif "*" in sequence:
                at = sequence.index("*")
            else:
                problems.append("%s: w:%s holds a child the schema does not allow there: %s" %
                                (part, local(e.tag), child.tag))
                continue
            if at < last:
                problems.append("%s: w:%s: child %s out of schema order (%s)" %
                                (part, local(e.tag), name or child.tag, [local(c.tag) for c in e]))
            last = max(last, at)
    return problems


def check_tables(part, root):
    """Every row of a table spans its grid's columns; every cell ends with a paragraph."""
    problems = []
    for tbl in root.iter("{%s}tbl" % W):
        grid = tbl.find("{%s}tblGrid" % W)
        columns = len(grid.findall("{%s}gridCol" % W)) if grid is not None else 0
        for n, tr in enumerate(tbl.findall("{%s}tr" % W)):
            spans = 0
            for tc in tr.findall("{%s}tc" % W):
                span = tc.find("{%s}tcPr/{%s}gridSpan" % (W, W))
                spans += int(span.get("{%s}val" % W)) if span is not None else 1
                if len(tc) == 0 or local(tc[-1].tag) != "p":
                    problems.append("%s: a cell of row %d does not end with a paragraph" % (part, n + 1))
            if spans != columns:
                problems.append("%s: row %d spans %d grid columns of %d" % (part, n + 1, spans, columns))
    return problems


def rels_name(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def read_relationships(z, names, rels, source_folder):
    """Id -> (target part or None for external, type) of one relationship part."""
    found = {}
    for rel in ET.fromstring(z.read(rels)).iter("{%s}Relationship" % PR):
        if rel.get("TargetMode") == "External":
            found[rel.get("Id")] = (None, rel.get("Type"))
            continue
        target = rel.get("Target")
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(
            posixpath.join(source_folder, target))
        found[rel.get("Id")] = (path, rel.get("Type"))
    return found


def check_relationships(z, names, part, root):
    problems = []
    ids = [v for e in root.iter() for k, v in e.attrib.items() if namespace(k) == R]
    rels = rels_name(part)
    known = read_relationships(z, names, rels, posixpath.dirname(part)) if rels in names else {}
    for rid in ids:
        if rid not in known:
            problems.append("%s: relationship id %s resolves to nothing" % (part, rid))
    return problems


def check_relationship_targets(z, names):
    problems = []
    for rels in (n for n in names if n.endswith(".rels")):
        source_folder = posixpath.dirname(posixpath.dirname(rels))
        for rid, (target, _) in read_relationships(z, names, rels, source_folder).items():
            if target is not None and target not in names:
                problems.append("%s: %s points at %s, which is not in the package" % (rels, rid, target))
    return problems


def check_content_types(z, names):
    problems = []
    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.iter("{%s}Default" % CT)}
    overrides = set()
    for o in types.iter("{%s}Override" % CT):
        part = o.get("PartName").lstrip("/")
        overrides.add(part)
        if part not in names:
            problems.append("[Content_Types].xml: Override for %s, which is not in the package" % part)
    for name in names:
        if name == "[Content_Types].xml" or name.endswith("/"):
            continue
        extension = name.rsplit(".", 1)[-1].lower() if "." in posixpath.basename(name) else ""
        if name not in overrides and extension not in defaults:
            problems.append("[Content_Types].xml: no content type for %s" % name)
    return problems


def check_package(path):
    problems = []
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        problems += check_content_types(z, names)
        problems += check_relationship_targets(z, names)
        for part in sorted(n for n in names if n.endswith(".xml")):
            if part == "[Content_Types].xml":
                continue
            root = ET.fromstring(z.read(part))
            problems += check_measures(part, root)
            problems += check_order(part, root)
            problems += check_tables(part, root)
            problems += check_relationships(z, names, part, root)
    return problems
