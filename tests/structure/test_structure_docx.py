"""Links, outline and document properties of structure.pdf in the .docx, and
after a LibreOffice round trip back to PDF."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from lxml import etree

APP = os.environ["LEXARO_APP_DIR"]
FIXTURES = os.environ["LEXARO_FIXTURES"]
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
NS = {"w": W, "r": R, "pr": PKG, "dc": "http://purl.org/dc/elements/1.1/",
      "cp": "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
      "dcterms": "http://purl.org/dc/terms/"}
HYPERLINK_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"

# The fixture's outline: (depth, title), in reading order.
OUTLINE = [(0, "Introduction"), (1, "Details"), (2, "Deeper Point"), (0, "Summary")]
EXTERNAL = {"guide online": "https://example.com/docs?a=1&b=2", "team@example.org": "mailto:team@example.org"}


def convert(pdf, out, pages=None):
    cmd = [os.path.join(APP, "lexaro-convert"), "-o", out] + (["-p", pages] if pages else []) + [pdf]
    result = subprocess.run(cmd, capture_output=True, text=True, check=True, timeout=120)
    return result.stdout.strip().splitlines()[-1]


def part(path, name):
    with zipfile.ZipFile(path) as z:
        return etree.fromstring(z.read(name))


def text(element):
    return "".join(element.itertext()).strip() if element is not None else ""


class Package:
    def __init__(self, path):
        self.document = part(path, "word/document.xml")
        self.rels = part(path, "word/_rels/document.xml.rels")
        self.core = part(path, "docProps/core.xml")

    def hyperlinks(self):
        """(linked text, target): the relationship's address or '#' + bookmark."""
        found = []
        for h in self.document.iter("{%s}hyperlink" % W):
            rid = h.get("{%s}id" % R)
            if rid:
                rel = self.rels.find("pr:Relationship[@Id='%s']" % rid, NS)
                external = (rel is not None and rel.get("TargetMode") == "External" and
                            rel.get("Type") == HYPERLINK_TYPE)
                found.append((text(h), rel.get("Target") if external else None))
            else:
                found.append((text(h), "#" + h.get("{%s}anchor" % W)))
        return found

    def bookmarks(self):
        """bookmark name -> the text of its paragraph."""
        return {b.get("{%s}name" % W): text(b.getparent()) for b in self.document.iter("{%s}bookmarkStart" % W)}

    def outline(self):
        return [(int(p.find("w:pPr/w:outlineLvl", NS).get("{%s}val" % W)), text(p))
                for p in self.document.iter("{%s}p" % W) if p.find("w:pPr/w:outlineLvl", NS) is not None]

    def body_text(self):
        return " ".join(text(p) for p in self.document.iter("{%s}p" % W))


class StructureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.full = convert(os.path.join(FIXTURES, "structure.pdf"), os.path.join(cls.tmp, "full"))
        cls.part = convert(os.path.join(FIXTURES, "structure.pdf"), os.path.join(cls.tmp, "part"), "1,2")
        cls.xmp = convert(os.path.join(FIXTURES, "structure-xmp.pdf"), os.path.join(cls.tmp, "xmp"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_links_keep_their_targets_and_unsafe_ones_only_their_text(self):
        pkg = Package(self.full)
        links = pkg.hyperlinks()
        external = {t: target for t, target in links if not target.startswith("#")}
        self.assertEqual(external, EXTERNAL)
        bookmarks = pkg.bookmarks()
        internal = {t: bookmarks.get(target[1:]) for t, target in links if target.startswith("#")}
        # Each internal link leads to a bookmark in the paragraph of its destination line.
        self.assertEqual(internal, {"Details": "Details", "Summary": "Summary", "Introduction": "Introduction"})
        # Dropped links (javascript:, Launch, file:) leave their words in place, unlinked.
        for words in ("script link", "tool", "old archive"):
            self.assertIn(words, pkg.body_text())
            self.assertNotIn(words, [t for t, _ in links])
        targets = " ".join(r.get("Target") for r in pkg.rels)
        for scheme in ("javascript", "file:", "tool.sh"):
            self.assertNotIn(scheme, targets)

    def test_link_relationship_ids_are_unique(self):
        ids = [r.get("Id") for r in Package(self.full).rels]
        self.assertEqual(len(ids), len(set(ids)))

    def test_outline_becomes_bookmarks_and_outline_levels(self):
        pkg = Package(self.full)
        self.assertEqual(pkg.outline(), OUTLINE)
        for _, title in OUTLINE:
            self.assertIn(title, pkg.bookmarks().values())

    def test_pages_left_out_take_their_outline_entries_and_link_targets(self):
        pkg = Package(self.part)
        self.assertEqual(pkg.outline(), OUTLINE[:3])
        linked = [t for t, _ in pkg.hyperlinks()]
        self.assertNotIn("Summary", linked)  # its destination, page 3, is not converted
        self.assertIn("Details", linked)
        self.assertIn("Jump to Summary now.", pkg.body_text())
        self.assertNotIn("Summary", pkg.bookmarks().values())

    def test_core_properties_from_the_info_dictionary(self):
        core = Package(self.full).core
        expected = {
            "dc:title": "Über Straße — Links",
            "dc:creator": "Zoë Ångström — Team",
            "dc:subject": 'Links & <outline> "test"',
            "cp:keywords": "links, outline, properties",
            "dcterms:created": "2024-01-02T01:04:05Z",
            "dcterms:modified": "2024-06-01T12:00:00Z",
        }
        for name, value in expected.items():
            self.assertEqual(text(core.find(name, NS)), value, name)
        self.assertEqual(core.find("dcterms:created", NS).get("{http://www.w3.org/2001/XMLSchema-instance}type"),
                         "dcterms:W3CDTF")

    def test_core_properties_from_xmp_when_info_is_empty(self):
        core = Package(self.xmp).core
        expected = {
            "dc:title": "Only XMP & more",
            "dc:creator": "Ana Núñez; Bo Li",
            "cp:keywords": "xmp, fallback",
            "dcterms:created": "2023-03-04T10:06:07Z",
            "dcterms:modified": "2023-03-05T00:00:00Z",
        }
        for name, value in expected.items():
            self.assertEqual(text(core.find(name, NS)), value, name)
        self.assertIsNone(core.find("dc:subject", NS))

    def test_libreoffice_round_trip_keeps_links_and_outline_tree(self):
        soffice = shutil.which("soffice")
        self.assertIsNotNone(soffice, "LibreOffice (libreoffice-writer-nogui) is not installed")
        out = os.path.join(self.tmp, "round")
        subprocess.run([soffice, "-env:UserInstallation=file://" + os.path.join(self.tmp, "profile"), "--headless",
                        "--convert-to", "pdf", "--outdir", out, self.full], capture_output=True, check=True,
                       timeout=180)
        pdf = os.path.join(out, os.path.splitext(os.path.basename(self.full))[0] + ".pdf")

        urls = subprocess.run(["pdfinfo", "-url", pdf], capture_output=True, text=True, check=True).stdout
        found = sorted(line.split()[-1] for line in urls.splitlines()[1:] if line.strip())
        self.assertEqual(found, sorted(EXTERNAL.values()))

        data = json.loads(subprocess.run(["qpdf", "--json", pdf], capture_output=True, text=True,
                                         check=True).stdout)

        def flatten(items, depth):
            for item in items:
                yield depth, item["title"].strip()
                yield from flatten(item["kids"], depth + 1)

        self.assertEqual(list(flatten(data["outlines"], 0)), OUTLINE)

        # Internal links: (page of the link, page its destination is on).
        objects = data["qpdf"][1]
        page_of = {p["object"]: p["pageposfrom1"] for p in data["pages"]}

        def value(ref):
            return objects["obj:" + ref]["value"] if isinstance(ref, str) else ref

        jumps = []
        for page in data["pages"]:
            annots = value(objects["obj:" + page["object"]]["value"].get("/Annots", []))
            for ref in annots:
                dest = value(ref).get("/Dest")
                if dest:
                    jumps.append((page["pageposfrom1"], page_of[dest[0]]))
        self.assertEqual(sorted(jumps), [(1, 2), (1, 3), (3, 1)])

if __name__ == "__main__":
    unittest.main()
