"""Conversion and a LibreOffice round trip for end-to-end tests: every
document goes through one soffice call with a profile of its own, since a
start of LibreOffice costs more than a page."""
import os
import subprocess


def convert_named(app, pdfs, work):
    """Converts each (name, pdf) pair into work/name.docx; the paths in order."""
    docs = []
    for name, pdf in pdfs:
        r = subprocess.run([os.path.join(app, "lexaro-convert"), "-o", work, pdf],
                           capture_output=True, text=True, timeout=120)
        assert r.returncode == 0, r.stderr
        docs.append(os.path.join(work, name + ".docx"))
        os.rename(r.stdout.strip(), docs[-1])
    return docs


def render_with_libreoffice(docs, work):
    """Writes work/<name>.pdf for every document through one soffice call."""
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", work] + docs, capture_output=True, timeout=300, check=True)
