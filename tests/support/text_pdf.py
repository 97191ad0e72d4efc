"""Small valid PDFs for tests: Helvetica as /F1, one content stream a page."""


def text_pdf(contents, box=(612, 792)):
    """The bytes of a PDF with one page per content stream in contents (an
    empty stream gives a page with nothing on it), each box[0] x box[1] points."""
    objs = ["<< /Type /Catalog /Pages 2 0 R >>", None,
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for ops in contents:
        objs.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(ops), ops))
        objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] "
                    "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                    % (box[0], box[1], len(objs)))
        kids.append("%d 0 R" % len(objs))
    objs[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(contents))
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)).encode()
    out += "".join("%010d 00000 n \n" % o for o in offsets).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objs) + 1, xref)).encode()
    return out
