"""The inputs of a batch and where each one's Word document goes."""
import hashlib
import os
from collections import namedtuple

# A file to convert: its absolute path, its path below the inputs' common
# folder (mirrored under the output folder), and the problem with it, if any.
Input = namedtuple("Input", "path relative problem")


# Ends the name of a conversion's private folder.
PRIVATE_SUFFIX = ".lexaro-part"


class InputError(Exception):
    """An INPUT argument that cannot be used; nothing is converted."""


def is_pdf_name(name):
    return name.lower().endswith(".pdf")


def _looks_like_pdf(path):
    try:
        with open(path, "rb") as f:
            return b"%PDF-" in f.read(1024)
    except OSError:
        return False


def _listed_paths(list_file):
    """The paths a text file lists, one a line; relative ones are taken
    from the list's own folder."""
    base = os.path.dirname(os.path.abspath(list_file))
    try:
        with open(list_file, encoding="utf-8", errors="surrogateescape") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise InputError("%s cannot be read: %s" % (list_file, e.strerror))
    return [os.path.join(base, line) for line in lines if line.strip()]


def _walk_pdfs(folder):
    found = []

    def unreadable(error):
        raise InputError("%s cannot be read: %s" % (error.filename, error.strerror))

    for root, dirs, files in os.walk(folder, onerror=unreadable):
        dirs.sort()
        found.extend(os.path.join(root, name) for name in sorted(files) if is_pdf_name(name))
    return found


def _expand(argument):
    """(files, folder or None) for one INPUT argument."""
    if os.path.isdir(argument):
        return _walk_pdfs(argument), os.path.abspath(argument)
    if not os.path.lexists(argument):
        raise InputError("%s: no such file or folder" % argument)
    if is_pdf_name(argument) or _looks_like_pdf(argument):
        return [argument], None
    return _listed_paths(argument), None


def collect(arguments):
    """The files named by the INPUT arguments (PDF files, folders searched
    recursively for *.pdf, text files listing paths), each once, in order.
    Relative paths are taken below the common folder of the arguments, so
    inputs with one name in different folders get different outputs."""
    files, roots = [], []
    for argument in arguments:
        found, folder = _expand(argument)
        files.extend(os.path.abspath(f) for f in found)
        roots.append(folder if folder else None)
    seen, unique = set(), []
    for f in files:
        if f not in seen:
            seen.add(f)
            unique.append(f)
    anchors = [r for r in roots if r] + [os.path.dirname(f) for f in unique]
    base = os.path.commonpath(anchors) if anchors else os.getcwd()
    return [Input(f, os.path.relpath(f, base), _problem(f)) for f in unique], base


def _problem(path):
    try:
        if not os.path.isfile(path):
            return "not a regular file" if os.path.exists(path) else "file not found"
    except OSError as e:
        return e.strerror
    return None


def output_names(inputs):
    """Relative .docx path per input: the input's path with .pdf replaced.
    Inputs that would share one (report.pdf and report.PDF) keep their whole
    name instead (report.pdf.docx, report.PDF.docx)."""
    def plain(rel):
        return (rel[:-4] if is_pdf_name(rel) else rel) + ".docx"

    groups = {}
    for item in inputs:
        groups.setdefault(plain(item.relative), []).append(item)
    names = {}
    for name, members in groups.items():
        for item in members:
            names[item.path] = name if len(members) == 1 else item.relative + ".docx"
    return names


def version_key(path, size, mtime_ns):
    """Names one version of one input in private file names."""
    text = "%s\0%d\0%d" % (path, size, mtime_ns)
    return hashlib.sha256(text.encode("utf-8", "surrogateescape")).hexdigest()[:16]


def staged_path(output, key):
    """The private name a conversion writes before it is moved into place:
    in a hidden folder of its own beside the output, which also holds the
    lock and the converter's work folder, so that a stopped conversion's
    remains go with it."""
    folder, name = os.path.split(output)
    return os.path.join(folder, ".%s.%s%s" % (name, key, PRIVATE_SUFFIX), name)
