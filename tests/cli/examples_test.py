#!/usr/bin/env python3
"""Runs every example command of the README and the manual page on test fonts.

An example is any line that starts with "vesk-font-editor " inside a README code block (indented
by four spaces or fenced) or between .EX and .EE in the manual page. Each runs in a folder of its
own through bash, as a user would type it, with the files it reads made from the test data below;
it must exit as it should (0; check also 1) and leave the file it names as output, readable. An
example the test cannot understand, or one that reads a file the test has no data for, fails:
add its file to TEST_DATA rather than let an example go unchecked.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

program, source_dir = sys.argv[1], sys.argv[2]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


# --- The files examples read, by the name they give -------------------------------------------

UNIFONT = "/usr/share/unifont/unifont.hex"
CONSOLE_FONTS = "/usr/share/consolefonts"


def vkf_font(path):
    # An 8 x 8 .vkf font of A, B and a blank space: three header bytes, records, the end byte.
    with open(path, "wb") as f:
        f.write(bytes([8, 8, 8, 0x41, 0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00,
                       0x42, 0x7C, 0x42, 0x42, 0x7C, 0x42, 0x42, 0x7C, 0x00, 0xFF]))


def unifont_lines(path):
    # Unifont's own lines, 8 and 16 wide: ASCII and the first CJK ideographs.
    with open(UNIFONT) as src, open(path, "w") as out:
        for line in src:
            code = int(line.split(":", 1)[0], 16)
            if 0x20 <= code < 0x7F or 0x4E00 <= code < 0x4E40:
                out.write(line)


def bdf_font(path):
    with open(path, "w") as f:
        f.write("STARTFONT 2.1\nFONT -misc-test-medium-r-normal--8-80-75-75-C-80-ISO10646-1\n"
                "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\n"
                "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
                "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
                + "00\n" * 8 + "ENDCHAR\n"
                "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
                "18\n24\n42\n7E\n42\n42\n42\n00\nENDCHAR\nENDFONT\n")


def code_page_file(path):
    # An MS-DOS .cpi of code pages 437 and 850, each 8 x 16 and 8 x 8: the file header, the list
    # of code pages, and each page's header, font headers and glyphs.
    def le16(v):
        return v.to_bytes(2, "little")

    def le32(v):
        return v.to_bytes(4, "little")

    out = bytearray(b"\xffFONT   " + bytes(8) + le16(1) + b"\x01" + le32(23) + le16(2))
    for page in (437, 850):
        entry = len(out)
        out += le16(28) + le32(0) + le16(1) + b"EGA     " + le16(page) + bytes(6) + le32(0)
        out[entry + 24:entry + 28] = le32(len(out))
        out += le16(1) + le16(2) + le16(0)
        for height in (16, 8):
            out += bytes([height, 8, 0, 0]) + le16(256)
            out += bytes((code * 7 + y * 13 + page) & 0xFF
                         for code in range(256) for y in range(height))
        out[entry + 2:entry + 6] = le32(len(out))
    with open(path, "wb") as f:
        f.write(out)


def copy_of(source):
    return lambda path: shutil.copyfile(source, path)


def windows_sizes(path):
    # A .fon of two console font sizes, made by the program under test.
    subprocess.run([program, "convert", CONSOLE_FONTS + "/Lat2-Terminus16.psf.gz", path,
                    "--codepage", "1250", "--lossy", "--strike",
                    CONSOLE_FONTS + "/Lat2-Terminus14.psf.gz"], check=True, capture_output=True)
def terminus_sizes(path):
    # Terminus in three sizes as one OpenType bitmap font, made by the program under test.
    subprocess.run([program, "convert", CONSOLE_FONTS + "/Lat2-Terminus16.psf.gz", path,
                    "--strike", CONSOLE_FONTS + "/Lat2-Terminus12x6.psf.gz",
                    "--strike", CONSOLE_FONTS + "/Lat2-Terminus32x16.psf.gz"], check=True)


TEST_DATA = {
    "font.vkf": vkf_font,
    "terminus-sizes.otb": terminus_sizes,
    "font.bdf": bdf_font,
    "ega.cpi": code_page_file,
    "glyphs.hex": unifont_lines,
    "unifont.hex": copy_of(UNIFONT),
    "Lat2-Terminus16.psf.gz": copy_of(CONSOLE_FONTS + "/Lat2-Terminus16.psf.gz"),
    "Lat2-Terminus14.psf.gz": copy_of(CONSOLE_FONTS + "/Lat2-Terminus14.psf.gz"),
    "sizes.fon": windows_sizes,
    "Lat2-Terminus12x6.psf.gz": copy_of(CONSOLE_FONTS + "/Lat2-Terminus12x6.psf.gz"),
    "Lat2-Terminus32x16.psf.gz": copy_of(CONSOLE_FONTS + "/Lat2-Terminus32x16.psf.gz"),
}

# --- Extraction --------------------------------------------------------------------------------


def readme_examples(path):
    examples, fenced = [], False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.lstrip().startswith("```"):
                fenced = not fenced
                continue
            text = line.strip() if fenced else (line[4:] if line.startswith("    ") else None)
            if text is not None and text.startswith("vesk-font-editor "):
                examples.append(text)
    return examples


ROFF = [("\\-", "-"), ("\\(aq", "'"), ("\\(rs", "\\"), ("\\(dq", '"'), ("\\e", "\\"),
        ("\\&", ""), ("\\ ", " ")]


def man_examples(path):
    examples, inside = [], False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(".EX"):
                inside = True
            elif line.startswith(".EE"):
                inside = False
            elif inside and line.startswith("vesk\\-font\\-editor "):
                for escape, plain in ROFF:
                    line = line.replace(escape, plain)
                if re.search(r"\\[(fs*]", line):
                    fail("manual page example has roff the test cannot read: " + line)
                    continue
                examples.append(line)
    return examples


# --- What an example reads and writes ----------------------------------------------------------

VALUE_OPTIONS = {"--from", "--to", "--width", "--height", "--text", "-t", "-o", "--output",
                 "--scale", "-s", "--layout", "--range", "--size", "--codepage",
                 "--strike"}
FLAG_OPTIONS = {"--lossy", "--help", "-h", "--version", "-v", "--trim", "--bitmaps"}


def files_of(example):
    """The files the example reads and writes, or a reason it is not understood."""
    words = list(shlex.shlex(example, posix=True, punctuation_chars=True))
    if "#" in example:
        words = list(shlex.shlex(example.split(" #", 1)[0], posix=True, punctuation_chars=True))
    if "||" in words:
        words = words[:words.index("||")]
    inputs, outputs = [], []
    if "<" in words:
        at = words.index("<")
        inputs.append(words[at + 1])
        words = words[:at] + words[at + 2:]
    command = words[1] if len(words) > 1 and not words[1].startswith("-") else None
    operands, values, i = [], {}, 2 if command else 1
    while i < len(words):
        word = words[i]
        if word == "--strike":
            if i + 1 >= len(words):
                return None, None, "option --strike without its value"
            inputs.append(words[i + 1])
            i += 2
            continue
        if word in VALUE_OPTIONS:
            if i + 1 >= len(words):
                return None, None, "option %s without its value" % word
            values[word] = words[i + 1]
            if word == "--strike":
                inputs.append(words[i + 1])
            i += 2
            continue
        if word.startswith("-") and word != "-" and word not in FLAG_OPTIONS:
            return None, None, "option %s the test does not know" % word
        if not word.startswith("-") or word == "-":
            operands.append(word)
        i += 1
    if command == "convert":
        if len(operands) != 2:
            return None, None, "convert with %d file names" % len(operands)
        inputs.append(operands[0])
        outputs.append(operands[1])
    elif command in ("render", "info", "check"):
        if len(operands) != 1:
            return None, None, "%s with %d file names" % (command, len(operands))
        inputs.append(operands[0])
        output = values.get("-o", values.get("--output"))
        if command == "render":
            outputs.append(output)
    elif command is not None or operands:
        return None, None, "a command the test does not know"
    return [f for f in inputs if f != "-"], [f for f in outputs if f and f != "-"], None


# --- Running -----------------------------------------------------------------------------------

bin_dir = tempfile.mkdtemp(prefix="examples-bin-")
os.symlink(os.path.abspath(program), os.path.join(bin_dir, "vesk-font-editor"))
env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    env.pop(name, None)

FONT_EXTENSIONS = (".psf", ".psf.gz", ".bdf", ".hex", ".vkf", ".fnt", ".fon", ".otb", ".pcf",
                   ".pcf.gz")


def run(example, where):
    inputs, outputs, problem = files_of(example)
    if problem:
        fail("%s: not understood (%s)" % (where, problem) + ": " + example)
        return
    folder = tempfile.mkdtemp(prefix="example-")
    try:
        for name in inputs:
            if os.path.isabs(name):
                if not os.path.isfile(name):
                    fail("%s: reads %s, which the test command does not install: %s"
                         % (where, name, example))
                    return
            elif name in TEST_DATA:
                TEST_DATA[name](os.path.join(folder, name))
            else:
                fail("%s: reads %s, for which the test has no data (add it to TEST_DATA): %s"
                     % (where, name, example))
                return
        done = subprocess.run(["bash", "-c", example], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        allowed = (0, 1) if " check " in " " + example + " " else (0,)
        if done.returncode not in allowed:
            fail("%s: exits with %d: %s\n%s" % (where, done.returncode, example,
                                                done.stderr.decode(errors="replace")))
            return
        for name in outputs:
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                fail("%s: wrote no %s: %s" % (where, name, example))
            elif name.endswith(".png"):
                with open(path, "rb") as f:
                    if f.read(8) != b"\x89PNG\r\n\x1a\n":
                        fail("%s: %s is not a PNG image: %s" % (where, name, example))
            elif name.endswith(FONT_EXTENSIONS) or (name.endswith(".c") and "--to " not in example):
                info = subprocess.run([program, "info", path], env=env, capture_output=True)
                if info.returncode != 0:
                    fail("%s: %s does not read back: %s" % (where, name, example))
        print("ok: %s: %s" % (where, example))
    finally:
        shutil.rmtree(folder)


sources = [
    ("README.md", readme_examples(os.path.join(source_dir, "README.md"))),
    ("manual page", man_examples(os.path.join(source_dir, "data", "vesk-font-editor.1.in"))),
]
for where, examples in sources:
    # Too few examples means the extraction, not the documentation, went wrong.
    if len(examples) < 5:
        fail("%s: only %d examples found" % (where, len(examples)))
    for example in examples:
        run(example, where)
shutil.rmtree(bin_dir)

if failures:
    sys.exit(1)
print("every example of the README and the manual page runs")
