#!/usr/bin/python3
"""Checks a print's companion PDF as a print shop's PDF/X-4 preflight would,
and that its text prints in the print's own inks.

pdfx_check.py PDF PRINT --profile ICC|builtin [--text WORDS]... [--bleed|--no-bleed]
Exits 1 with one line per broken rule.
"""
import argparse
import datetime
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import pikepdf
from PIL import Image, ImageChops, ImageFilter, ImageStat

failures = []
VERBOSE = False


def expect(condition, rule):
    if not condition:
        failures.append(rule)
    return condition


def icc_description(icc):
    """The 'desc' tag's text (v2 textDescription or v4 mluc)."""
    count = int.from_bytes(icc[128:132], "big")
    for i in range(count):
        entry = icc[132 + 12 * i:144 + 12 * i]
        if entry[:4] != b"desc":
            continue
        offset, size = int.from_bytes(entry[4:8], "big"), int.from_bytes(entry[8:12], "big")
        tag = icc[offset:offset + size]
        if tag[:4] == b"desc":
            n = int.from_bytes(tag[8:12], "big")
            return tag[12:12 + n].split(b"\0")[0].decode("latin-1").strip()
        if tag[:4] == b"mluc":
            length, at = int.from_bytes(tag[20:24], "big"), int.from_bytes(tag[24:28], "big")
            return tag[at:at + length].decode("utf-16-be").replace("\0", "").strip()
    return ""


def info_date(text):
    m = re.fullmatch(r"D:(\d{14})(Z|[+-]\d\d'\d\d'?)?", text)
    if not m:
        return None
    when = datetime.datetime.strptime(m.group(1), "%Y%m%d%H%M%S")
    zone = m.group(2) or "Z"
    if zone != "Z":
        sign = 1 if zone[0] == "+" else -1
        when -= sign * datetime.timedelta(hours=int(zone[1:3]), minutes=int(zone[4:6]))
    return when


def xmp_date(text):
    return datetime.datetime.fromisoformat(text.replace("Z", "+00:00")).astimezone(
        datetime.timezone.utc).replace(tzinfo=None)


def colour_space_kind(space):
    """'icc3', 'icc4', 'cmyk', 'rgb', 'gray', or the name."""
    if isinstance(space, pikepdf.Array):
        if len(space) == 2 and space[0] == "/ICCBased":
            return "icc%d" % int(space[1].N)
        return "array " + str(space[0]) if len(space) else "empty array"
    if not isinstance(space, pikepdf.Name):
        return "missing"
    return {"/DeviceCMYK": "cmyk", "/DeviceRGB": "rgb", "/DeviceGray": "gray"}.get(str(space), str(space))


def check_document(pdf, path, cmyk, expected_profile):
    expect(pdf.pdf_version == "1.6", f"PDF version is {pdf.pdf_version}, not 1.6")
    expect(not pdf.is_encrypted, "encrypted")
    ids = pdf.trailer.get("/ID")
    expect(ids is not None and len(ids) == 2 and len(bytes(ids[0])) >= 16, "trailer has no /ID")

    info = pdf.docinfo
    title = str(info.get("/Title", ""))
    expect(title == path.name, f"Info title {title!r} is not the file's name")
    expect(str(info.get("/Creator", "")) == "Velmora", "Info creator is not Velmora")
    expect(str(info.get("/Producer", "")).startswith("Velmora"), "Info producer missing")
    expect(info.get("/Trapped") == pikepdf.Name("/False"), "Info /Trapped is not /False")
    created = info_date(str(info.get("/CreationDate", "")))
    modified = info_date(str(info.get("/ModDate", "")))
    expect(created is not None and modified is not None, "Info dates missing or malformed")

    root = pdf.Root
    expect("/Metadata" in root, "no XMP metadata")
    meta = pdf.open_metadata()
    expect(meta.get("pdfxid:GTS_PDFXVersion") == "PDF/X-4", "XMP GTS_PDFXVersion is not PDF/X-4")
    expect(meta.get("dc:title") == title, "XMP title disagrees with Info")
    expect(meta.get("xmp:CreatorTool") == str(info.get("/Creator")), "XMP creator disagrees with Info")
    expect(meta.get("pdf:Producer") == str(info.get("/Producer")), "XMP producer disagrees with Info")
    expect(meta.get("pdf:Trapped") == "False", "XMP trapped is not False")
    for key in ("xmpMM:DocumentID", "xmpMM:VersionID", "xmpMM:RenditionClass"):
        expect(meta.get(key), f"XMP {key} missing")
    if created and meta.get("xmp:CreateDate"):
        expect(xmp_date(meta.get("xmp:CreateDate")) == created, "XMP and Info creation dates disagree")
    if modified and meta.get("xmp:ModifyDate"):
        expect(xmp_date(meta.get("xmp:ModifyDate")) == modified, "XMP and Info modification dates disagree")

    intents = root.get("/OutputIntents")
    if expect(intents is not None and len(intents) == 1, "not exactly one output intent"):
        intent = intents[0]
        expect(intent.get("/S") == "/GTS_PDFX", "output intent is not GTS_PDFX")
        profile = intent.DestOutputProfile.read_bytes()
        expect(int(intent.DestOutputProfile.N) == (4 if cmyk else 3), "output profile has the wrong /N")
        expect(profile[16:20] == (b"CMYK" if cmyk else b"RGB "), "output profile's colour space is wrong")
        if expected_profile is not None:
            expect(profile == expected_profile, "output profile is not the print's profile byte for byte")
        desc = icc_description(profile)
        expect(desc and str(intent.get("/OutputConditionIdentifier")) == desc,
               f"OutputConditionIdentifier is not the profile's description {desc!r}")
        expect(str(intent.get("/Info", "")) == desc, "output intent Info is not the profile's description")

    for bad in ("/AcroForm", "/OpenAction", "/Names", "/AA"):
        expect(bad not in root, f"catalog has {bad}")
    for obj in pdf.objects:
        if isinstance(obj, pikepdf.Dictionary) or isinstance(obj, pikepdf.Stream):
            keys = set(obj.keys())
            expect(not keys & {"/JS", "/JavaScript"}, "JavaScript in the file")


def check_page(pdf, cmyk, bleed, paper):
    expect(len(pdf.pages) == 1, "not one page")
    page = pdf.pages[0]
    k = 72 / 25.4
    w, h = paper[0] * k, paper[1] * k
    inset = 1.5 * k if bleed else 0
    boxes = {"/MediaBox": (0, 0, w, h), "/BleedBox": (0, 0, w, h), "/TrimBox": (inset, inset, w - inset, h - inset)}
    for name, box in boxes.items():
        got = [float(v) for v in page.obj.get(name, [])]
        expect(len(got) == 4 and all(abs(a - b) < 0.01 for a, b in zip(got, box)), f"{name} is {got}, not {box}")
    expect("/Annots" not in page.obj, "page has annotations")
    group = page.obj.get("/Group")
    page_kind = "cmyk" if cmyk else "icc3"
    if expect(group is not None and group.get("/S") == "/Transparency" and "/CS" in group,
              "page has no transparency group with a colour space"):
        expect(colour_space_kind(group.CS) == page_kind or (cmyk and colour_space_kind(group.CS) == "icc4"),
               "page group's colour space is not the page's")

    resources = page.Resources
    spaces = resources.get("/ColorSpace", {})
    allowed = {"cmyk", "icc4"} if cmyk else {"icc3"}
    for name, space in dict(spaces).items():
        expect(colour_space_kind(space) in allowed, f"colour space {name} is {colour_space_kind(space)}")
    fill_ops = {"rg", "RG", "g", "G", "sc", "SC", "scn", "SCN", "cs", "CS", "k", "K"}
    for operands, operator in pikepdf.parse_content_stream(page):
        op = str(operator)
        if op not in fill_ops:
            continue
        if cmyk:
            expect(op in ("k", "K"), f"colour operator {op} on a CMYK page")
        else:
            expect(op not in ("rg", "RG", "g", "G", "k", "K"), f"device colour operator {op} on an sRGB page")
            if op in ("cs", "CS"):
                expect(colour_space_kind(spaces.get(str(operands[0]))) == "icc3", f"{op} {operands[0]} is not sRGB")
    for name, xobject in dict(resources.get("/XObject", {})).items():
        expect(xobject.get("/Subtype") == "/Image", f"{name} is not an image")
        kind = colour_space_kind(xobject.get("/ColorSpace"))
        expect(kind in allowed, f"image {name} is {kind}")
        if "/SMask" in xobject:
            expect(colour_space_kind(xobject.SMask.ColorSpace) == "gray", f"soft mask of {name} is not grey")
    for name, state in dict(resources.get("/ExtGState", {})).items():
        mask = state.get("/SMask")
        if isinstance(mask, pikepdf.Dictionary):
            expect("/CS" in mask.G.get("/Group", {}), f"soft mask group of {name} has no colour space")

    for name, font in dict(resources.get("/Font", {})).items():
        base = str(font.BaseFont)
        expect(re.fullmatch(r"/[A-Z]{6}\+.+", base), f"font {base} has no subset tag")
        described = font.DescendantFonts[0] if font.Subtype == "/Type0" else font
        descriptor = described.FontDescriptor
        expect(str(descriptor.FontName) == base and str(described.BaseFont) == base, f"font {base} named unevenly")
        expect(any(key in descriptor for key in ("/FontFile", "/FontFile2", "/FontFile3")), f"font {base} not embedded")
        expect("/ToUnicode" in font, f"font {base} has no ToUnicode map")


def run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def check_rendering(path, print_path, cmyk, expected_words, work):
    status, output = run(["qpdf", "--check", str(path)])
    expect(status == 0, "qpdf --check fails: " + output.strip().splitlines()[-1] if output else "")
    status, output = run(["pdftoppm", "-r", "20", "-png", str(path), str(work / "poppler")])
    expect(status == 0 and not output.strip(), "poppler cannot render it: " + output.strip())
    status, text = run(["pdftotext", str(path), "-"])
    for words in expected_words:
        expect(words in text, f"text {words!r} cannot be found in the PDF")

    printed = Image.open(print_path)
    printed.load()
    dpi = printed.info.get("dpi", (300, 300))[0]
    device = "tiff32nc" if cmyk else "tiff24nc"
    rendered_path = work / "gs.tif"
    status, output = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", f"-sDEVICE={device}", f"-r{dpi}",
                          f"-g{printed.width}x{printed.height}", "-dPDFFitPage", "-dUsePDFX3Profile", f"-sOutputFile={rendered_path}",
                          str(path)])
    if not expect(status == 0 and rendered_path.exists(), "Ghostscript cannot render it: " + output.strip()):
        return
    if not cmyk or print_path.suffix != ".tif" or not expected_words:
        return
    rendered = Image.open(rendered_path)
    rendered.load()
    # Where the text lies: the print differs from the page's picture (the
    # print without its glyphs). Its inks are held to the print twice: over
    # all of it but the outermost edge pixels, and where the print has exactly
    # one of the inks the PDF fills or strokes with (the glyphs' insides).
    with pikepdf.open(path) as pdf:
        page = pdf.pages[0]
        background = pikepdf.PdfImage(page.Resources.XObject["/VelmoraBackground0"]).as_pil_image()
        used = {tuple(round(float(v) * 255) for v in operands)
                for operands, operator in pikepdf.parse_content_stream(page) if str(operator) in ("k", "K")}
    if not expect(background.size == printed.size and rendered.size == printed.size, "page and print differ in size"):
        return
    printed = printed.convert("CMYK")
    rendered = rendered.convert("CMYK")

    def strongest(image):
        channels = image.split()
        result = channels[0]
        for channel in channels[1:]:
            result = ImageChops.lighter(result, channel)
        return result

    changed = strongest(ImageChops.difference(printed, background.convert("CMYK"))).point(lambda v: 255 if v > 12 else 0)
    inked = Image.new("L", printed.size, 0)
    for ink in used:
        near = strongest(ImageChops.difference(printed, Image.new("CMYK", printed.size, ink)))
        inked = ImageChops.lighter(inked, near.point(lambda v: 255 if v <= 3 else 0))
    areas = {"the text": changed.filter(ImageFilter.MinFilter(3)),
             "the glyphs' insides": ImageChops.multiply(changed, inked).filter(ImageFilter.MinFilter(3))}
    for where, mask in areas.items():
        if not expect(ImageStat.Stat(mask).mean[0] > 0.01, f"no pixels of {where} found in the print"):
            continue
        inks = ImageStat.Stat(ImageChops.difference(rendered, printed), mask=mask).mean
        for ink, mean in zip("CMYK", inks):
            if VERBOSE:
                print(f"{path.name}: {ink} ink {100 * mean / 255:.2f} % from the print at {where}")
            expect(mean / 255 <= 0.03, f"{ink} ink differs from the print by {100 * mean / 255:.1f} % at {where}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pdf", type=Path)
    parser.add_argument("print", type=Path)
    parser.add_argument("--profile", required=True, help="the shop's ICC file, or 'builtin'")
    parser.add_argument("--text", action="append", default=[])
    parser.add_argument("--paper", default="213x300", help="sheet in mm, bleed included")
    parser.add_argument("--no-bleed", action="store_true")
    parser.add_argument("--verbose", action="store_true", help="print the ink differences")
    options = parser.parse_args()
    global VERBOSE
    VERBOSE = options.verbose

    cmyk = options.print.suffix in (".tif", ".jpg")
    expected_profile = None
    if cmyk and options.profile != "builtin":
        expected_profile = Path(options.profile).read_bytes()
    elif cmyk and options.print.suffix == ".tif":
        expected_profile = Image.open(options.print).info.get("icc_profile")
    paper = tuple(float(v) for v in options.paper.split("x"))
    with pikepdf.open(options.pdf) as pdf:
        check_document(pdf, options.pdf, cmyk, expected_profile)
        check_page(pdf, cmyk, not options.no_bleed, paper)
    with tempfile.TemporaryDirectory() as work:
        check_rendering(options.pdf, options.print, cmyk, options.text, Path(work))
    for failure in failures:
        print(f"{options.pdf.name}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
