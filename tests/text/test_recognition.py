"""Scanned pages end to end: real text (the project's README) set as a PDF
page, rasterised into picture-only PDFs at several resolutions, turned and
skewed, converted with text recognition, then read back through a LibreOffice
round trip."""
import collections
import os
import pty
import re
import resource
import select
import signal
import shutil
import subprocess
import sys
import random
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.environ["LEXARO_SOURCE_DIR"], "tests", "support"))
from round_trip import render_with_libreoffice  # noqa: E402

from PIL import Image, ImageFilter  # noqa: E402
from reportlab.lib.pagesizes import letter  # noqa: E402
from reportlab.lib.styles import ParagraphStyle  # noqa: E402
from reportlab.lib.utils import ImageReader  # noqa: E402
from reportlab.pdfgen import canvas  # noqa: E402
from reportlab.platypus import Frame, Paragraph  # noqa: E402

APP = os.environ["LEXARO_APP_DIR"]
SOURCE = os.environ["LEXARO_SOURCE_DIR"]
CONVERT = os.path.join(APP, "lexaro-convert")
WORD = re.compile(r"[A-Za-z0-9]+")


def readme_paragraphs():
    """The README's prose, without the Markdown marks."""
    with open(os.path.join(SOURCE, "README.md")) as f:
        text = f.read()
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    paragraphs = []
    for block in text.split("\n\n"):
        if block.lstrip().startswith("|"):
            continue
        block = re.sub(r"[`#*|<>&]", "", block).replace("\n", " ").strip()
        if len(block) > 40:
            paragraphs.append(block)
    return paragraphs


def set_text_page(path, columns=1):
    """One Letter page of README prose in Times 11 pt."""
    c = canvas.Canvas(path, pagesize=letter)
    style = ParagraphStyle("body", fontName="Times-Roman", fontSize=11, leading=14, spaceAfter=6)
    paragraphs = [Paragraph(p, style) for p in readme_paragraphs()]
    width = (612 - 144 - 18 * (columns - 1)) / columns
    for k in range(columns):
        frame = Frame(72 + k * (width + 18), 72, width, 648, showBoundary=0)
        frame.addFromList(paragraphs, c)
    c.showPage()
    c.save()


def image_pdf(path, image, size):
    c = canvas.Canvas(path, pagesize=size)
    c.drawImage(ImageReader(image), 0, 0, width=size[0], height=size[1])
    c.showPage()
    c.save()


def rasterise(pdf, dpi, work):
    stem = os.path.join(work, "raster-%d" % dpi)
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", "-singlefile", pdf, stem], check=True)
    return Image.open(stem + ".png")


def words_of(text):
    return WORD.findall(text)


def recall(source, output):
    want = collections.Counter(source)
    have = collections.Counter(output)
    return sum(min(n, have[w]) for w, n in want.items()) / max(1, sum(want.values()))


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout


def word_boxes(pdf):
    """(word, x centre, y centre) of every word pdftotext finds on page 1."""
    html = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    boxes = []
    for m in re.finditer(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html):
        x0, y0, x1, y1 = map(float, m.groups()[:4])
        for w in words_of(m.group(5)):
            boxes.append((w, (x0 + x1) / 2, (y0 + y1) / 2))
    return boxes


def share_in_place(source, output, tolerance):
    """The share of source words with the same word in the output within
    tolerance points (both ways) of their place."""
    by_word = collections.defaultdict(list)
    for w, x, y in output:
        by_word[w].append((x, y))
    near = sum(1 for w, x, y in source
               if any(abs(x - ox) <= tolerance and abs(y - oy) <= tolerance for ox, oy in by_word[w]))
    return near / max(1, len(source))


class ScannedPagesTest(unittest.TestCase):
    CASES = {
        # name: (least word recall, least share of words within 6 pt or None)
        "scan300": (0.95, 0.85),
        "scan200": (0.93, 0.85),
        "scan150": (0.90, 0.85),
        "turned90": (0.90, None),
        "skewed2": (0.90, None),
        # Words within 6 pt on the noisy page: see test_noisy_words_land_in_place.
        "noisy": (0.95, None),
        "twocol": (0.95, 0.85),
    }

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        work = cls.work
        cls.source = os.path.join(work, "source.pdf")
        set_text_page(cls.source)
        page300 = rasterise(cls.source, 300, work)
        pdfs = {}
        for dpi in (300, 200, 150):
            pdfs["scan%d" % dpi] = (rasterise(cls.source, dpi, work) if dpi != 300 else page300, letter)
        # Fed sideways: the text runs down the landscape page.
        pdfs["turned90"] = (page300.rotate(-90, expand=True), (792, 612))
        pdfs["skewed2"] = (page300.rotate(2, resample=Image.BICUBIC, fillcolor=255), letter)
        # Black and white speckles on about one pixel in 30, as a dusty
        # scanner glass leaves.
        # Seeded, so every run reads the same page.
        noisy = page300.convert("L")
        pixels = noisy.load()
        rng = random.Random(30)
        width, height = noisy.size
        for _ in range(width * height // 30):
            pixels[rng.randrange(width), rng.randrange(height)] = 0 if rng.random() < 0.5 else 255
        pdfs["noisy"] = (noisy, letter)
        cls.twocol_source = os.path.join(work, "twocol-source.pdf")
        set_text_page(cls.twocol_source, columns=2)
        pdfs["twocol"] = (rasterise(cls.twocol_source, 300, work), letter)
        cls.pdfs = {}
        for name, (image, size) in pdfs.items():
            path = os.path.join(work, name + ".pdf")
            image_pdf(path, image, size)
            cls.pdfs[name] = path
        cls.docs, cls.reports = {}, {}
        out = os.path.join(work, "out")
        for name, pdf in cls.pdfs.items():
            r = subprocess.run([CONVERT, "--ocr-report", "--ocr-lang", "eng", "-O",
                                os.path.join(out, name + ".docx"), pdf],
                               capture_output=True, text=True, timeout=300)
            assert r.returncode == 0, r.stderr
            cls.docs[name] = r.stdout.strip()
            cls.reports[name] = r.stderr
        render_with_libreoffice(list(cls.docs.values()), out)
        cls.round_trips = {name: os.path.join(out, name + ".pdf") for name in cls.docs}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def source_of(self, name):
        return self.twocol_source if name == "twocol" else self.source

    def test_words_come_back_after_a_round_trip(self):
        for name, (least, _) in self.CASES.items():
            with self.subTest(name):
                source = words_of(pdf_text(self.source_of(name)))
                self.assertGreater(len(source), 300)
                got = recall(source, words_of(pdf_text(self.round_trips[name])))
                sys.stderr.write("%s: word recall %.3f\n" % (name, got))
                self.assertGreaterEqual(got, least, "%s: word recall %.3f" % (name, got))

    def test_words_land_where_the_scan_shows_them(self):
        for name, (_, least) in self.CASES.items():
            if least is None:
                continue
            with self.subTest(name):
                got = share_in_place(word_boxes(self.source_of(name)), word_boxes(self.round_trips[name]), 6)
                sys.stderr.write("%s: %.3f of the words within 6 pt\n" % (name, got))
                self.assertGreaterEqual(got, least, "%s: %.3f of the words within 6 pt" % (name, got))

    def test_noisy_words_land_in_place(self):
        """On the speckled page the stray dots once became marks of their
        own: lines of noise between the real ones pushed every line below
        them down (0.07 of the words within 6 pt while 0.93 were read). The
        page is smoothed before it is read."""
        got = share_in_place(word_boxes(self.source), word_boxes(self.round_trips["noisy"]), 6)
        sys.stderr.write("noisy: %.3f of the words within 6 pt\n" % got)
        self.assertGreaterEqual(got, 0.85)

    def test_the_report_lists_each_page_with_its_confidence(self):
        for name, report in self.reports.items():
            with self.subTest(name):
                m = re.search(r": page 1: (\d+) words recognised, mean confidence (\d+)%", report)
                self.assertIsNotNone(m, report)
                self.assertGreater(int(m.group(1)), 300)
                self.assertGreaterEqual(int(m.group(2)), 80)

    def test_the_scan_behind_the_text_shows_no_text(self):
        """With the recognised text taken out of the document, the page that
        is left (the scan with its text areas painted over) is nearly blank,
        while the scan itself is not."""
        work = os.path.join(self.work, "blank")
        os.makedirs(work)
        stripped = os.path.join(work, "scan300.docx")
        with zipfile.ZipFile(self.docs["scan300"]) as src, zipfile.ZipFile(stripped, "w") as dst:
            for item in src.infolist():
                data = src.read(item.filename)
                if item.filename == "word/document.xml":
                    data = re.sub(rb"<w:t( [^>]*)?>[^<]*</w:t>", b"", data)
                dst.writestr(item, data)
        render_with_libreoffice([stripped], work)

        def dark_share(pdf):
            stem = pdf[:-4] + "-grey"
            subprocess.run(["pdftoppm", "-r", "50", "-gray", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, stem],
                           check=True)
            pixels = Image.open(stem + ".png").convert("L").getdata()
            return sum(1 for p in pixels if p < 128) / len(pixels)

        scan = dark_share(self.pdfs["scan300"])
        left = dark_share(os.path.join(work, "scan300.pdf"))
        self.assertGreater(scan, 0.02)
        sys.stderr.write("dark share: scan %.4f, scan behind the text %.4f\n" % (scan, left))
        self.assertLess(left, scan / 20, "the scan's text still shows: %.4f of the page dark" % left)



class FacesFromTheScanTest(unittest.TestCase):
    """Lines set in known faces, weights and colours, scanned in colour: the
    recognised words take their face (serif or sans), weight and ink from
    the scan's pixels."""
    # tag word: (face, bold, ink)
    LINES = {
        "One": ("Times-Roman", False, (0, 0, 0)),
        "Two": ("Times-Bold", True, (0, 0, 0)),
        "Three": ("Helvetica", False, (0, 0, 0)),
        "Four": ("Helvetica-Bold", True, (0, 0, 0)),
        "Five": ("Times-Roman", False, (204, 0, 0)),
        "Six": ("Helvetica", False, (0, 51, 178)),
        "Seven": ("Times-Bold", True, (0, 115, 0)),
    }
    TEXT = "quiet rivers bend around the old mill where children gather stones"

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        source = os.path.join(cls.work, "faces.pdf")
        c = canvas.Canvas(source, pagesize=letter)
        y = 700
        for tag, (face, _, ink) in cls.LINES.items():
            c.setFont(face, 11)
            c.setFillColorRGB(*(v / 255 for v in ink))
            c.drawString(72, y, tag + " " + cls.TEXT)
            y -= 28
        c.showPage()
        c.save()
        cls.docs = {}
        for dpi in (300, 150):
            stem = os.path.join(cls.work, "faces-%d" % dpi)
            subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", source, stem], check=True)
            scan = stem + ".pdf"
            image_pdf(scan, Image.open(stem + ".png"), letter)
            r = subprocess.run([CONVERT, "--ocr-lang", "eng", "-O", stem + ".docx", scan], capture_output=True,
                               text=True, timeout=300)
            assert r.returncode == 0, r.stderr
            cls.docs[dpi] = stem + ".docx"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @staticmethod
    def runs_by_line(docx):
        """tag word: [(text, font, bold, (r, g, b))] of the paragraph holding it."""
        with zipfile.ZipFile(docx) as z:
            xml = z.read("word/document.xml").decode()
        lines = {}
        for paragraph in re.findall(r"<w:p>.*?</w:p>", xml, flags=re.S):
            runs = []
            for run in re.findall(r"<w:r>(.*?)</w:r>", paragraph, flags=re.S):
                text = "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", run))
                if not text.strip():
                    continue
                font = re.search(r'w:ascii="([^"]*)"', run).group(1)
                colour = re.search(r'<w:color w:val="([0-9A-Fa-f]{6})"', run)
                rgb = tuple(int(colour.group(1)[i:i + 2], 16) for i in (0, 2, 4)) if colour else (0, 0, 0)
                runs.append((text, font, "<w:b/>" in run, rgb))
            words = words_of("".join(r[0] for r in runs))
            if words and words[0] in FacesFromTheScanTest.LINES:
                lines[words[0]] = runs
        return lines

    def test_each_line_takes_the_face_weight_and_ink_of_its_print(self):
        for dpi, docx in self.docs.items():
            lines = self.runs_by_line(docx)
            for tag, (face, bold, ink) in self.LINES.items():
                with self.subTest(dpi=dpi, line=tag):
                    self.assertIn(tag, lines)
                    letters = collections.Counter()
                    for text, font, is_bold, rgb in lines[tag]:
                        n = len(text.strip())
                        letters["serif" if font == "Times New Roman" else "sans" if font == "Arial" else font] += n
                        letters["bold" if is_bold else "regular"] += n
                        letters["ink" if max(abs(a - b) for a, b in zip(rgb, ink)) <= 48 else "other ink"] += n
                    total = sum(len(r[0].strip()) for r in lines[tag])
                    want = "serif" if face.startswith("Times") else "sans"
                    self.assertGreaterEqual(letters[want], 0.9 * total, (tag, letters))
                    self.assertGreaterEqual(letters["bold" if bold else "regular"], 0.9 * total, (tag, letters))
                    self.assertGreaterEqual(letters["ink"], 0.9 * total, (tag, ink, lines[tag]))


HEBREW_DATA = "/usr/share/tesseract-ocr/5/tessdata/heb.traineddata"


@unittest.skipUnless(os.path.exists(HEBREW_DATA), "the Hebrew recognition data (tesseract-ocr-heb) is not installed")
class RightToLeftScanTest(unittest.TestCase):
    """Hebrew lines on a scan: the recogniser reads them from the right; each
    letter keeps its own box, so the lines stand where the scan shows them
    and hold the same text as the page converted from its drawn text."""
    LINES = ["שלום עולם זה מבחן של זיהוי טקסט", "הספר נמצא על השולחן בחדר הגדול", "ילדים משחקים בגן ליד הבית"]

    @classmethod
    def setUpClass(cls):
        from reportlab.pdfbase import pdfmetrics
        from reportlab.pdfbase.ttfonts import TTFont
        cls.work = tempfile.mkdtemp()
        pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        cls.source = os.path.join(cls.work, "hebrew.pdf")
        c = canvas.Canvas(cls.source, pagesize=letter)
        for k, line in enumerate(cls.LINES):
            c.setFont("DejaVuSans", 16)
            # A PDF draws right-to-left text in the order it is seen.
            c.drawRightString(540, 700 - 40 * k, line[::-1])
        c.showPage()
        c.save()
        scan = os.path.join(cls.work, "hebrew-scan.pdf")
        image_pdf(scan, rasterise(cls.source, 300, cls.work), letter)
        out = os.path.join(cls.work, "out")
        cls.scan_docx = os.path.join(out, "hebrew-scan.docx")
        cls.drawn_docx = os.path.join(out, "hebrew.docx")
        for pdf, docx in ((scan, cls.scan_docx), (cls.source, cls.drawn_docx)):
            r = subprocess.run([CONVERT, "--ocr-lang", "heb", "-O", docx, pdf], capture_output=True, text=True,
                               timeout=300)
            assert r.returncode == 0, r.stderr
        render_with_libreoffice([cls.scan_docx], out)
        cls.round_trip = os.path.join(out, "hebrew-scan.pdf")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @staticmethod
    def document_words(docx):
        with zipfile.ZipFile(docx) as z:
            xml = z.read("word/document.xml").decode()
        return " ".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", xml)).split()

    @staticmethod
    def line_extents(pdf):
        """(left, right) of each line pdftotext finds, top to bottom."""
        html = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], capture_output=True, text=True,
                              check=True).stdout
        return [(float(m.group(1)), float(m.group(2)))
                for m in re.finditer(r'<line xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"', html)]

    def test_the_words_are_those_of_the_drawn_page(self):
        got = recall(self.document_words(self.drawn_docx), self.document_words(self.scan_docx))
        sys.stderr.write("hebrew: word recall %.3f\n" % got)
        self.assertGreaterEqual(got, 0.9)

    def test_the_lines_stand_where_the_scan_shows_them(self):
        want, got = self.line_extents(self.source), self.line_extents(self.round_trip)
        self.assertEqual(len(got), len(want), got)
        for (left, right), (got_left, got_right) in zip(want, got):
            self.assertLessEqual(abs(got_left - left), 6, (want, got))
            self.assertLessEqual(abs(got_right - right), 6, (want, got))


def picture_pdf(path, pictures, box=(612, 792)):
    """A one-page PDF of image XObjects: pictures holds (dictionary entries,
    stream bytes, placement matrix) triples, drawn in order."""
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None]
    names, ops = [], []
    for i, (entries, data, matrix) in enumerate(pictures):
        objs.append(b"<< /Type /XObject /Subtype /Image %s /Length %d >>\nstream\n" % (entries.encode(), len(data))
                    + data + b"\nendstream")
        names.append(b"/Im%d %d 0 R" % (i, len(objs)))
        ops.append(b"q %s cm /Im%d Do Q" % (" ".join("%g" % v for v in matrix).encode(), i))
    content = b"\n".join(ops)
    objs.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objs[2] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] /Resources << /XObject << %s >> >> "
               b"/Contents %d 0 R >>" % (box[0], box[1], b" ".join(names), len(objs)))
    out = b"%PDF-1.5\n"
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


class RecognitionOptionsTest(unittest.TestCase):
    def test_unusable_recognition_options_stop_before_any_file(self):
        sample = os.path.join(SOURCE, "samples", "sample.pdf")
        cases = [
            (["--ocr", "maybe"], "option --ocr takes auto, off or force"),
            (["--ocr-lang", "eng+xyz"], "install the Debian package tesseract-ocr-xyz"),
            (["--ocr", "force", "--ocr-lang", "chi_xyz"], "tesseract-ocr-chi-xyz"),
            (["--ocr-lang", "../../tmp/eng"], "is not a text recognition language name"),
            (["--ocr-lang", ""], "option --ocr-lang needs language names"),
            (["--ocr", "Auto"], "option --ocr takes auto, off or force"),
        ]
        for args, says in cases:
            with self.subTest(args):
                out = tempfile.mkdtemp()
                try:
                    r = subprocess.run([CONVERT, "-o", out] + args + [sample], capture_output=True, text=True,
                                       timeout=60)
                    self.assertEqual(r.returncode, 2, r.stderr)
                    self.assertIn(says, r.stderr)
                    self.assertEqual(os.listdir(out), [])
                finally:
                    shutil.rmtree(out, ignore_errors=True)


class WithoutTheRecognitionModuleTest(unittest.TestCase):
    """Tesseract comes with the recognition module, opened when a page is
    first read. A converter whose folder lacks it says so for the scanned
    page, keeps that page as its picture and converts the rest."""

    def test_the_scanned_page_names_the_missing_module_and_the_rest_converts(self):
        with tempfile.TemporaryDirectory() as work:
            app = os.path.join(work, "app")
            os.mkdir(app)
            for name in ("lexaro-convert", "libkelpra.so"):
                shutil.copy2(os.path.join(APP, name), app)
            source = os.path.join(work, "source.pdf")
            set_text_page(source)
            scan = os.path.join(work, "scan.pdf")
            image_pdf(scan, rasterise(source, 150, work), letter)
            mixed = os.path.join(work, "mixed.pdf")
            subprocess.run(["qpdf", "--empty", "--pages", source, scan, "--", mixed], check=True)
            docx = os.path.join(work, "mixed.docx")
            r = subprocess.run([os.path.join(app, "lexaro-convert"), "--ocr-lang", "eng", "-O", docx, mixed],
                               capture_output=True, text=True, timeout=120)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("mixed.pdf: page 2 could not be recognised: the text recognition module could not be "
                          "loaded (" + os.path.join(app, "liblexaro-recognition.so"), r.stderr)
            self.assertNotIn("page 1 could not", r.stderr)
            text = subprocess.run(["pandoc", "-t", "plain", docx], capture_output=True, text=True).stdout
            self.assertEqual(text.count("Lexaro converts PDF files"), 1, text[:400])
            with zipfile.ZipFile(docx) as z:
                self.assertTrue([n for n in z.namelist() if n.startswith("word/media/")], z.namelist())


class ProgressAndStopTest(unittest.TestCase):
    """A born-digital page beside a scanned one: only the scan is read, the
    progress line says so, and a stop while a page is being read ends the
    conversion with nothing left behind."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        source = os.path.join(cls.work, "source.pdf")
        set_text_page(source)
        scan = os.path.join(cls.work, "scan.pdf")
        image_pdf(scan, rasterise(source, 150, cls.work), letter)
        cls.mixed = os.path.join(cls.work, "mixed.pdf")
        subprocess.run(["qpdf", "--empty", "--pages", source, scan, "--", cls.mixed], check=True)
        cls.scans = os.path.join(cls.work, "scans.pdf")
        subprocess.run(["qpdf", "--empty", "--pages", scan, scan, scan, "--", cls.scans], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def start_on_terminal(self, args):
        master, slave = pty.openpty()
        proc = subprocess.Popen([CONVERT] + args, stdout=subprocess.PIPE, stderr=slave, stdin=subprocess.DEVNULL)
        os.close(slave)
        return proc, master

    def read_until(self, master, text, limit=240):
        seen = b""
        while text.encode() not in seen:
            ready, _, _ = select.select([master], [], [], limit)
            if not ready:
                break
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        return seen.decode(errors="replace")

    def test_only_the_scanned_page_is_read_and_the_line_says_so(self):
        out = os.path.join(self.work, "mixed-out")
        proc, master = self.start_on_terminal(["--ocr-lang", "eng", "-o", out, self.mixed])
        terminal = self.read_until(master, "page 2 of 2 (100%)")
        os.close(master)
        self.assertEqual(proc.wait(timeout=240), 0, terminal)
        self.assertIn("mixed.pdf: page 1 of 2 (0%)", terminal)
        self.assertIn("mixed.pdf: recognising page 2 of 2 (50%)", terminal)
        self.assertNotIn("recognising page 1", terminal)
        output = proc.stdout.read().decode().strip()
        proc.stdout.close()
        text = subprocess.run(["pandoc", "-t", "plain", output], capture_output=True, text=True).stdout
        # Both pages' words, the drawn page's once.
        self.assertEqual(text.count("Lexaro converts PDF files"), 2, text[:400])

    def test_a_stop_while_a_page_is_read_leaves_nothing(self):
        out = os.path.join(self.work, "stop-out")
        os.makedirs(out)
        proc, master = self.start_on_terminal(["--ocr-lang", "eng", "-o", out, self.scans])
        terminal = self.read_until(master, "recognising page 1 of 3")
        self.assertIn("recognising page 1 of 3", terminal)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=240), -signal.SIGTERM)
        proc.stdout.close()
        terminal += self.read_until(master, "\n", limit=5)
        os.close(master)
        self.assertNotIn("could not be recognised", terminal)
        self.assertEqual(os.listdir(out), [])


class AwkwardScansTest(unittest.TestCase):
    """Pictures no scanner makes still give a document, in bounded memory,
    with a message for a page that cannot be read."""

    def setUp(self):
        self.work = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def convert(self, name, pictures, box=(612, 792)):
        pdf = os.path.join(self.work, name + ".pdf")
        picture_pdf(pdf, pictures, box)
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        r = subprocess.run([CONVERT, "--ocr-report", "-O", os.path.join(self.work, name + ".docx"), pdf],
                           capture_output=True, text=True, timeout=300)
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        return r, max(before, peak)

    def test_awkward_pictures_convert_in_bounded_memory(self):
        import zlib
        from PIL import ImageDraw, ImageFont
        # A Letter page at 150 dpi with a few lines of text.
        page = Image.new("L", (1275, 1650), 255)
        font = ImageFont.truetype("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 40)
        for k, line in enumerate(["Odd colour spaces still read", "as words at their places,",
                                  "whatever the scanner wrote."]):
            ImageDraw.Draw(page).text((150, 150 + 60 * k), line, font=font, fill=0)
        grey = page.tobytes()
        lab = zlib.compress(bytes(v for p in grey for v in (p * 100 // 255, 128, 128)))
        cmyk = zlib.compress(bytes(v for p in grey for v in (0, 0, 0, 255 - p)))
        tiles = []
        for y in range(10):
            for x in range(20):
                data = bytes((x * 13 + y * 7 + k) % 256 for k in range(16 * 16))
                tiles.append(("/Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8", data,
                              (30, 0, 0, 78, 6 + 30 * x, 6 + 78 * y)))
        huge = 60000
        huge_data = zlib.compress(b"\xff" * (huge // 8) * huge, 9)
        cases = [
            ("one-pixel", [("/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", b"\x80",
                            (612, 0, 0, 792, 0, 0))], "0 words recognised"),
            ("lab", [("/Width 1275 /Height 1650 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] "
                      "/Range [-128 127 -128 127] >>] /BitsPerComponent 8 /Filter /FlateDecode", lab,
                      (612, 0, 0, 792, 0, 0))], "words recognised"),
            ("cmyk", [("/Width 1275 /Height 1650 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /FlateDecode",
                       cmyk, (612, 0, 0, 792, 0, 0))], "words recognised"),
            ("tiles", tiles, "words recognised"),
            ("huge", [("/Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode"
                       % (huge, huge), huge_data, (612, 0, 0, 792, 0, 0))], "words recognised"),
        ]
        for name, pictures, says in cases:
            with self.subTest(name):
                r, peak_kb = self.convert(name, pictures)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertIn(says, r.stderr)
                self.assertTrue(os.path.isfile(os.path.join(self.work, name + ".docx")))
                self.assertLess(peak_kb, 1024 * 1024, "%s: %d kB at the peak" % (name, peak_kb))
        for name in ("lab", "cmyk"):
            with self.subTest(name + " words"):
                words = subprocess.run(["pandoc", "-t", "plain", os.path.join(self.work, name + ".docx")],
                                       capture_output=True, text=True).stdout.split()
                self.assertGreaterEqual(recall("Odd colour spaces still read".split(), words), 0.75, words)

    def test_a_page_too_large_to_read_says_so_and_still_converts(self):
        r, _ = self.convert("poster", [("/Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                                        b"\x00\xff\xff\x00", (14400, 0, 0, 14400, 0, 0))], box=(14400, 14400))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("page 1 could not be recognised: the page is too large to be read", r.stderr)
        self.assertIn("no page was recognised", r.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.work, "poster.docx")))


if __name__ == "__main__":
    unittest.main()
