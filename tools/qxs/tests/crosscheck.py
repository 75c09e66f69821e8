#!/usr/bin/env python3
"""Cross-checks of the script file format between qxs and independent code.

  crosscheck.py [--wine-run WINE_RUN_SH] --qxs QXS --work DIR [--other-qxs QXS]

Without --wine-run, QXS is a native program and is run directly. With
--other-qxs (a native qxs beside the Windows one), each build also reads the
files the other writes and must give the same output and messages. With
--editor-open (a Windows program that starts the editor on a script and prints
what it shows), the editor opens files written by the other build.

1. Files written by `qxs pack` are read with olefile: streams, root class id,
   summary properties, the complemented "Source" stream, and (with a parser of
   our own here) the script section.
2. Files built by an independent compound-file writer (cfb_writer.py) are read
   by `qxs cat` and `qxs info`: format 2.00, format 1.00, refused versions,
   protected files, text-only files.
3. The command line: exit codes and messages.
4. The text round trip (unpack, pack --props), diff, textconv and the merge
   driver.
"""
import argparse
import datetime
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cfb_writer  # noqa: E402

try:
    import olefile
except ImportError:
    print("crosscheck: python3-olefile is not installed for", sys.executable)
    sys.exit(1)

CLSID_SCRIPT = "{6662ED40-0DC7-101B-A666-04021C007002}"
FMTID_SUMMARY = "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}"
FMTID_SCRIPT = "{43CB2A80-0E6D-101B-A666-04021C007002}"
SUMMARY = "\x05SummaryInformation"

MSG_PASSWORD = "Incorrect password. You will not be allowed to open this file."
MSG_NEWER = ("This script was created with a newer version of Velmor Basic, and cannot be "
             "edited in this older version.")
MSG_OLDER = ("This script was created with an older version of Velmor Basic, and cannot be "
             "edited in this newer version.")

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


class Qxs:
    def __init__(self, wine_run, exe):
        self.wine_run, self.exe = wine_run, exe

    def run(self, *args):
        prefix = [self.wine_run] if self.wine_run else []
        p = subprocess.run(prefix + [self.exe] + list(args), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=120)
        return p.returncode, p.stdout, p.stderr.decode("latin-1")


# ---- an independent property set writer and reader ----

def lpstr(text):
    raw = text.encode("latin-1") + b"\0"
    return 30, struct.pack("<I", len(raw)) + raw


def i4(v):
    return 3, struct.pack("<i", v)


def filetime(v):
    return 64, struct.pack("<Q", v)


def build_property_set(sections, clsid=CLSID_SCRIPT):
    """sections: list of (fmtid text, [(pid, (type, value bytes))])."""
    head = struct.pack("<HHI", 0xFFFE, 0, 0x00020005) + cfb_writer.guid_bytes(clsid)
    head += struct.pack("<I", len(sections))
    offset = 28 + 20 * len(sections)
    table, bodies = b"", b""
    for fmtid, props in sections:
        values = b""
        entries = []
        for pid, (vt, value) in props:
            entries.append((pid, 8 + 8 * len(props) + len(values)))
            v = struct.pack("<I", vt) + value
            values += v + b"\0" * (-len(v) % 4)
        body = b"".join(struct.pack("<II", pid, off) for pid, off in entries) + values
        section = struct.pack("<II", 8 + len(body), len(props)) + body
        table += cfb_writer.guid_bytes(fmtid) + struct.pack("<I", offset)
        bodies += section
        offset += len(section)
    return head + table + bodies


def parse_property_set(data):
    """-> {fmtid bytes: [(pid, type, raw value)]} in table order."""
    (count,) = struct.unpack_from("<I", data, 24)
    out = {}
    for i in range(count):
        fmtid = data[28 + 20 * i:44 + 20 * i]
        (off,) = struct.unpack_from("<I", data, 44 + 20 * i)
        size, n = struct.unpack_from("<II", data, off)
        props = []
        for k in range(n):
            pid, poff = struct.unpack_from("<II", data, off + 8 + 8 * k)
            (vt,) = struct.unpack_from("<I", data, off + poff)
            props.append((pid, vt, data[off + poff + 4:off + size]))
        out[fmtid] = props
    return out


def default_sections(version=0x0200040A, author="Ann", password_field=None, security=0,
                     comments=""):
    summary = [
        (4, lpstr(author)), (2, lpstr("A title")), (6, lpstr(comments)), (8, lpstr("Bob")),
        (18, lpstr("Py Host")), (9, lpstr("7")), (12, filetime(125963012960000000)),
        (11, filetime(0)), (13, filetime(0)), (19, i4(security)),
    ]
    pw = (30, struct.pack("<I", len(password_field)) + password_field) if password_field \
        else lpstr("")
    script = [(21, pw), (20, i4(version)), (22, i4(0))]
    return [(FMTID_SUMMARY, summary), (FMTID_SCRIPT, script)]


def complement(data):
    return bytes(b ^ 0xFF for b in data)


def scramble(password):
    field = bytearray((b + 13) & 0xFF for b in password.encode("latin-1"))
    if len(field) < 10:
        field.append(13)
    while len(field) < 10:
        field.append(random.randint(32, 126))
    return bytes(field) + b"\0"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# ---- the checks ----

def check_pack(qxs, work):
    text = b"Sub Main\r\n\tMsgBox \"caf\xe9\"\r\nEnd Sub\r\n" + b"' filler line\r\n" * 400
    src, out = os.path.join(work, "in.txt"), os.path.join(work, "packed.qxs")
    write(src, text)
    if os.path.exists(out):
        os.remove(out)
    before = datetime.datetime.utcnow() - datetime.timedelta(minutes=5)
    rc, _, err = qxs.run("pack", src, out, "--author", "Carla Writer", "--title", "Report",
                         "--comments", "line1\r\nline2", "--password", "Pass1", "--app", "HostApp")
    check(rc == 0, "pack exits 0 (stderr: %r)" % err)
    if rc != 0:
        return
    ole = olefile.OleFileIO(out)
    check(sorted(ole.listdir()) == [[SUMMARY], ["Source"]],
          "packed file holds exactly the two streams: %r" % ole.listdir())
    check(ole.root.clsid == CLSID_SCRIPT.strip("{}"), "root class id: %r" % ole.root.clsid)
    check(complement(ole.openstream("Source").read()) == text, "Source is the complemented text")
    props = ole.getproperties(SUMMARY, convert_time=True)
    check(props.get(4) == b"Carla Writer", "author: %r" % props.get(4))
    check(props.get(2) == b"Report", "title: %r" % props.get(2))
    check(props.get(6) == b"line1\r\nline2", "comments: %r" % props.get(6))
    check(props.get(8) == b"Carla Writer", "last author: %r" % props.get(8))
    check(props.get(18) == b"HostApp", "app name: %r" % props.get(18))
    check(props.get(9) == b"1", "revision: %r" % props.get(9))
    check(props.get(19) == 1, "security: %r" % props.get(19))
    created, saved = props.get(12), props.get(13)
    after = datetime.datetime.utcnow() + datetime.timedelta(minutes=5)
    check(isinstance(created, datetime.datetime) and before <= created <= after,
          "create time is now: %r" % created)
    check(created == saved, "create and last-save times agree")
    meta = ole.get_metadata()
    check(meta.author == b"Carla Writer" and meta.revision_number == b"1",
          "olefile metadata reads the summary")
    raw = ole.openstream(SUMMARY).read()
    ole.close()
    sets = parse_property_set(raw)
    check(raw[8:24] == cfb_writer.guid_bytes(CLSID_SCRIPT), "property set class id")
    check(raw[:4] == b"\xfe\xff\x00\x00", "byte-order mark and format 0")
    (system,) = struct.unpack_from("<I", raw, 4)
    check(system >> 16 == 2 and system & 0xFF != 0,
          "originating system: 32-bit Windows and the platform version: %08x" % system)
    order = [pid for pid, _, _ in sets.get(cfb_writer.guid_bytes(FMTID_SUMMARY), [])]
    check(order == [4, 2, 6, 8, 18, 9, 12, 11, 13, 19, 3, 5, 7, 17, 10, 14, 15, 16],
          "summary property order: %r" % order)
    script = sets.get(cfb_writer.guid_bytes(FMTID_SCRIPT), [])
    check([pid for pid, _, _ in script] == [21, 20, 22], "script property order")
    if len(script) == 3:
        pw = script[0][2]
        (count,) = struct.unpack_from("<I", pw)
        field = pw[4:4 + count]
        check(count == 11 and field[10] == 0, "password field is 10 characters and a NUL")
        plain = bytes((b - 13) & 0xFF for b in field[:6])
        check(plain == b"Pass1\0", "password scrambled by +13 with terminator: %r" % plain)
        check(all(32 <= b <= 126 for b in field[6:10]), "password filler is printable")
        check(struct.unpack_from("<I", script[1][2])[0] == 0x0200040A, "script version")
    rc, out_text, _ = qxs.run("cat", out, "--password", "pASS1")
    check(rc == 0 and out_text == text, "cat of the packed file gives the text back")
    rc, info, _ = qxs.run("info", out, "--password", "PASS1")
    info = info.decode("latin-1").splitlines()
    check('summary 6 30 "line1\\x0D\\x0Aline2"' in info, "info escapes control bytes: %r" % info)
    check("script 21 30 (protected)" in info, "info hides the password")
    check("summary 9 30 \"1\"" in info and "summary 19 3 1" in info, "info shows revision, security")

    quoted = os.path.join(work, "quoted.qxs")
    rc, _, _ = qxs.run("pack", src, quoted, "--title", 'say "hi" C:\\dir')
    rc2, info, _ = qxs.run("info", quoted)
    check(rc == 0 and rc2 == 0 and
          'summary 2 30 "say \\"hi\\" C:\\\\dir"' in info.decode("latin-1").splitlines(),
          "info escapes quotes and backslashes: %r" % info)


def check_foreign_files(qxs, work):
    text = b"Dim x As Integer\r\nx = 1\r\n" * 300  # more than 4096 bytes: regular sectors
    root = cfb_writer.guid_bytes(CLSID_SCRIPT)

    path = os.path.join(work, "py20.qxs")
    write(path, cfb_writer.build([(SUMMARY, build_property_set(default_sections())),
                                  ("Source", complement(text)), ("Other", b"x" * 10)], root))
    rc, out, err = qxs.run("cat", path)
    check(rc == 0 and out == text, "cat reads a python-made 2.00 file (rc %d, %s)" % (rc, err))
    rc, out, _ = qxs.run("info", path)
    lines = out.decode("latin-1").splitlines()
    expected_start = [
        "script 2.00",
        "set system 0x00020005",
        "set class " + CLSID_SCRIPT,
        'summary 4 30 "Ann"',
        'summary 2 30 "A title"',
        'summary 6 30 ""',
        'summary 8 30 "Bob"',
        'summary 18 30 "Py Host"',
        'summary 9 30 "7"',
        "summary 12 64 2000-02-29T12:34:56Z",
        "summary 11 64 0",
        "summary 13 64 0",
        "summary 19 3 0",
        'script 21 30 ""',
        "script 20 3 33555466",
        "script 22 3 0",
    ]
    check(rc == 0 and lines == expected_start, "info of a python-made file: %r" % lines)

    path = os.path.join(work, "py20v4.qxs")  # 4096-byte sectors
    write(path, cfb_writer.build([(SUMMARY, build_property_set(default_sections())),
                                  ("Source", complement(text))], root, version=4))
    rc, out, err = qxs.run("cat", path)
    check(rc == 0 and out == text, "cat reads a version 4 file (rc %d, %s)" % (rc, err))
    rc, out, _ = qxs.run("info", path)
    check(rc == 0 and out.decode("latin-1").splitlines() == expected_start,
          "info of a version 4 file")

    small = b"Print 1\r\n"
    path = os.path.join(work, "py10.qxs")
    write(path, cfb_writer.build([(SUMMARY, build_property_set(default_sections(0x0100040A))),
                                  ("Contents", small)], root))
    rc, out, _ = qxs.run("cat", path)
    check(rc == 0 and out == small, "cat reads a python-made 1.00 file from Contents")
    rc, out, _ = qxs.run("info", path)
    check(out.decode().splitlines()[:1] == ["script 1.00"], "info names format 1.00")

    for version, message in ((0x0300040A, MSG_NEWER), (0x0150040A, MSG_OLDER),
                             (0x00FF040A, MSG_OLDER)):
        path = os.path.join(work, "v%08x.qxs" % version)
        write(path, cfb_writer.build([(SUMMARY, build_property_set(default_sections(version))),
                                      ("Source", complement(small)), ("Contents", small)], root))
        rc, out, err = qxs.run("cat", path)
        check(rc == 1 and message in err and out == b"",
              "version %08x refused with its message (rc %d, %r)" % (version, rc, err))

    path = os.path.join(work, "protected.qxs")
    write(path, cfb_writer.build([(SUMMARY, build_property_set(
        default_sections(password_field=scramble("Key"), security=1))),
        ("Source", complement(small))], root))
    rc, out, err = qxs.run("cat", path)
    check(rc == 1 and MSG_PASSWORD in err and out == b"", "protected file without --password")
    rc, out, err = qxs.run("cat", path, "--password", "nope")
    check(rc == 1 and MSG_PASSWORD in err, "protected file with a wrong password")
    rc, out, _ = qxs.run("cat", path, "--password", "kEY")
    check(rc == 0 and out == small, "protected file with the password in other case")
    rc, out, _ = qxs.run("info", path, "--password", "key")
    check(rc == 0 and "script 21 30 (protected)" in out.decode(), "info hides the password")

    # A password property shorter than 10 characters.
    path = os.path.join(work, "shortpw.qxs")
    write(path, cfb_writer.build([(SUMMARY, build_property_set(
        default_sections(password_field=b"X", security=1))), ("Source", complement(small))], root))
    rc, out, _ = qxs.run("cat", path, "--password", "K")  # 'X' - 13
    check(rc == 0 and out == small, "a short stored password is read safely")

    # Bad summary streams made outside: empty, cut, lying counts.
    good = build_property_set(default_sections())
    bad = {
        "empty": b"",
        "cut": good[:100],
        "section past end": good[:44] + struct.pack("<I", 0x7FFFFFF0) + good[48:],
        "lpstr count": None,
    }
    sec2 = struct.unpack_from("<I", good, 64)[0]
    lie = bytearray(good)
    struct.pack_into("<I", lie, sec2 + 36, 0xFFFFFFFF)
    bad["lpstr count"] = bytes(lie)
    for what, image in bad.items():
        path = os.path.join(work, "bad.qxs")
        write(path, cfb_writer.build([(SUMMARY, image), ("Source", complement(small))], root))
        rc, out, err = qxs.run("cat", path)
        check(rc == 1 and "Failed to open document." in err and out == b"",
              "bad summary (%s) fails cleanly (rc %d, %r)" % (what, rc, err))


def check_text_and_arguments(qxs, work):
    path = os.path.join(work, "plain.txt")
    data = b"just text\r\nno compound file\r\n\xff\x00"
    write(path, data)
    rc, out, _ = qxs.run("cat", path)
    check(rc == 0 and out == data, "cat of a text file gives its bytes")
    rc, out, _ = qxs.run("info", path)
    check(rc == 0 and out.decode().splitlines() == ["text"], "info of a text file")
    missing = os.path.join(work, "missing.qxs")
    rc, _, err = qxs.run("cat", missing)
    check(rc == 1 and "Cannot find this file." in err, "missing file: %r" % err)
    rc, _, err = qxs.run("cat", work)
    check(rc == 1 and "unrecognized format" in err, "a directory is refused: %r" % err)
    truncated = os.path.join(work, "truncated.qxs")
    with open(os.path.join(work, "packed.qxs"), "rb") as f:
        whole = f.read()
    write(truncated, whole[:1536])
    rc, out, err = qxs.run("cat", truncated, "--password", "Pass1")
    check(rc in (0, 1) and len(out) <= len(whole), "a truncated file ends cleanly (rc %d)" % rc)
    for args in ([], ["frob", path], ["cat"], ["cat", path, "extra"], ["cat", path, "--password"],
                 ["cat", path, "--author", "x"], ["pack", path]):
        rc, _, _ = qxs.run(*args)
        check(rc == 2, "bad arguments %r exit 2 (got %d)" % (args, rc))
    long = os.path.join(work, "long.qxs")
    rc, _, err = qxs.run("pack", path, long, "--comments", "c" * 5000)
    check(rc == 1 and "Failed to save document." in err, "a property set over 4096 bytes fails")
    check(not os.path.exists(long), "the failed pack leaves no file")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def summary_stream(path):
    ole = olefile.OleFileIO(path)
    try:
        return ole.openstream(SUMMARY).read()
    finally:
        ole.close()


def check_round_trip(qxs, work):
    """unpack -> pack --props -> unpack gives the same files, and the same
    property set stream for unprotected files."""
    root = cfb_writer.guid_bytes(CLSID_SCRIPT)
    odd = default_sections()
    odd[0][1].extend([
        (12, filetime(133801632012345678)),      # parts of a second
        (40, (30, struct.pack("<I", 3) + b"abc")),  # a string stored without its NUL
        (41, (65, struct.pack("<I", 2) + b"\xab\x01")),
    ])
    odd[0][1].pop(6)  # the first create time, replaced above
    odd.append(("{01020304-0506-0708-090A-0B0C0D0E0F10}", [(7, (5, b"\x11" * 8))]))
    text = b"Sub Main\r\n\tPrint \"x\"\r\nEnd Sub"  # no CR LF at the end
    write(os.path.join(work, "odd.qxs"), cfb_writer.build(
        [(SUMMARY, build_property_set(odd)), ("Source", complement(text)), ("Other", b"o")],
        root))
    cases = [("py20.qxs", None), ("py10.qxs", None), ("odd.qxs", None),
             ("packed.qxs", "Pass1")]
    for name, password in cases:
        src = os.path.join(work, name)
        pw = ["--password", password] if password else []
        first, second = os.path.join(work, "rt1"), os.path.join(work, "rt2")
        for d in (first, second):
            if os.path.isdir(d):
                for f in os.listdir(d):
                    os.remove(os.path.join(d, f))
        stem = os.path.splitext(name)[0]
        rc, _, err = qxs.run("unpack", src, first, *pw)
        check(rc == 0, "unpack %s (rc %d, %s)" % (name, rc, err))
        if rc != 0:
            continue
        rc, out, _ = qxs.run("cat", src, *pw)
        check(read(os.path.join(first, stem + ".bas")) == out, "%s: .bas is the text" % name)
        packed = os.path.join(work, "rt_" + name)
        rc, _, err = qxs.run("pack", os.path.join(first, stem + ".bas"), packed, "--props",
                             os.path.join(first, stem + ".props"), *pw)
        check(rc == 0, "pack --props of %s (rc %d, %s)" % (name, rc, err))
        moved = os.path.join(work, "rt", name)
        os.makedirs(os.path.dirname(moved), exist_ok=True)
        os.replace(packed, moved)
        rc, _, err = qxs.run("unpack", moved, second, *pw)
        check(rc == 0, "unpack of the repacked %s (%s)" % (name, err))
        for ext in (".bas", ".props"):
            a, b = os.path.join(first, stem + ext), os.path.join(second, stem + ext)
            check(os.path.exists(b) and read(a) == read(b),
                  "%s: %s identical after the round trip" % (name, ext))
        if not password:
            check(summary_stream(moved) == summary_stream(src),
                  "%s: the property set stream is kept byte for byte" % name)
    # What a round trip cannot keep: other streams, and a password that is
    # not given again.
    ole = olefile.OleFileIO(os.path.join(work, "rt", "odd.qxs"))
    check(sorted(ole.listdir()) == [[SUMMARY], ["Source"]], "the repacked file has two streams")
    ole.close()
    protected_dir = os.path.join(work, "rt1p")
    qxs.run("unpack", os.path.join(work, "packed.qxs"), protected_dir, "--password", "Pass1")
    props = read(os.path.join(protected_dir, "packed.props")).decode("latin-1")
    check("script 21 30 (protected)" in props and "Pass1" not in props,
          "the properties file names the protection, not the password")
    rc, _, err = qxs.run("pack", os.path.join(protected_dir, "packed.bas"),
                         os.path.join(work, "nopw.qxs"), "--props",
                         os.path.join(protected_dir, "packed.props"))
    check(rc == 2 and "--password" in err and not os.path.exists(os.path.join(work, "nopw.qxs")),
          "a protected script is not packed without its password")


def check_protection(qxs, work):
    path = os.path.join(work, "protected.qxs")  # password "Key", text "Print 1"
    out_dir = os.path.join(work, "unp_protected")
    for pw in ([], ["--password", "nope"]):
        rc, out, err = qxs.run("unpack", path, out_dir, *pw)
        check(rc == 1 and MSG_PASSWORD in err and not os.path.exists(out_dir),
              "unpack of a protected script %r refused (rc %d)" % (pw, rc))
        rc, out, err = qxs.run("diff", path, path, *pw)
        check(rc == 1 and MSG_PASSWORD in err and out == b"", "diff %r refused" % pw)
    rc, out, err = qxs.run("textconv", path)
    check(rc == 0 and b"Print 1" not in out and b"protected by a password" in out and
          b"Password: set" in out and b"Author: \"Ann\"" in out,
          "textconv without a password shows the summary only: %r" % out)
    rc, out, err = qxs.run("textconv", path, "--password", "nope")
    check(rc == 1 and MSG_PASSWORD in err and out == b"", "textconv with a wrong password")
    rc, out, _ = qxs.run("textconv", path, "--password", "key")
    check(rc == 0 and out.startswith(b"Print 1\r\n---- summary information ----\n"),
          "textconv with the password: %r" % out)


def pack_with(qxs, work, name, text, props_lines):
    bas, props = os.path.join(work, name + ".bas"), os.path.join(work, name + ".props")
    write(bas, text)
    write(props, props_lines.encode("latin-1"))
    rc, _, err = qxs.run("pack", bas, os.path.join(work, name + ".qxs"), "--props", props)
    check(rc == 0, "pack %s (%s)" % (name, err))
    return os.path.join(work, name + ".qxs")


def props_text(title, revision):
    return "\n".join([
        "script 2.00", "set system 0x00020005", "set class " + CLSID_SCRIPT,
        'summary 4 30 "Ann"', 'summary 2 30 "%s"' % title, 'summary 6 30 ""',
        'summary 8 30 "Bob"', 'summary 18 30 "Py Host"', 'summary 9 30 "%d"' % revision,
        "summary 12 64 2000-02-29T12:34:56Z", "summary 13 64 2000-03-01T00:00:00.5000000Z",
        "summary 19 3 0", 'script 21 30 ""', "script 20 3 33555466", "script 22 3 0", ""])


def numbered(changes):
    lines = ["line %d" % i for i in range(1, 13)]
    for k, v in changes.items():
        lines[k - 1] = v
    return ("\r\n".join(lines) + "\r\n").encode()


def check_diff_textconv_merge(qxs, work):
    a = pack_with(qxs, work, "da", numbered({}), props_text("First", 3))
    b = pack_with(qxs, work, "db", numbered({5: "five"}), props_text("Second", 4))
    rc, out, _ = qxs.run("diff", a, b)
    text = out.decode("latin-1")
    check(rc == 0 and "-line 5\r\n+five\r\n" in text and "@@ -2,7 +2,7 @@" in text and
          '-summary 2 30 "First"\n+summary 2 30 "Second"\n' in text and
          '+summary 9 30 "4"' in text and "summary 4 30" not in text,
          "diff shows the text and the properties that differ: %r" % text)
    rc, out, _ = qxs.run("diff", a, a)
    check(rc == 0 and out == b"", "diff of a file with itself is empty")
    rc, out, _ = qxs.run("textconv", b)
    check(rc == 0 and out.startswith(numbered({5: "five"}) + b"---- summary information ----\n"
                                     b'Title: "Second"\n') and
          b'Revision Number: "4"\n' in out and b"Created: 2000-02-29T12:34:56Z\n" in out,
          "textconv: the text, then the summary: %r" % out)

    base = pack_with(qxs, work, "mbase", numbered({}), props_text("Base", 7))
    ours = pack_with(qxs, work, "mours", numbered({2: "ours two"}), props_text("Ours", 8))
    theirs = pack_with(qxs, work, "mtheirs", numbered({11: "theirs eleven"}),
                       props_text("Theirs", 9))
    rc, _, err = qxs.run("merge", base, ours, theirs)
    check(rc == 0, "a clean merge exits 0 (%s)" % err)
    rc, out, _ = qxs.run("cat", ours)
    check(out == numbered({2: "ours two", 11: "theirs eleven"}), "the merged text: %r" % out)
    rc, info, _ = qxs.run("info", ours)
    info = info.decode("latin-1").splitlines()
    check('summary 2 30 "Ours"' in info and 'summary 9 30 "9"' in info and
          "summary 13 64 2000-03-01T00:00:00.5000000Z" in info,
          "the merge keeps our properties and counts the revision on: %r" % info)
    ole = olefile.OleFileIO(ours)
    check(complement(ole.openstream("Source").read()) == out, "olefile reads the merged file")
    ole.close()

    ours = pack_with(qxs, work, "cours", numbered({2: "ours two"}), props_text("Ours", 8))
    theirs = pack_with(qxs, work, "ctheirs", numbered({2: "theirs two"}), props_text("T", 9))
    rc, _, err = qxs.run("merge", base, ours, theirs)
    check(rc == 1 and "conflict" in err, "a conflicting merge exits 1 (rc %d, %s)" % (rc, err))
    rc, out, _ = qxs.run("cat", ours)
    expected = numbered({2: "<<<<<<< ours\r\nours two\r\n=======\r\ntheirs two\r\n"
                            ">>>>>>> theirs"})
    check(out == expected, "conflict markers in the text: %r" % out)
    rc, info, _ = qxs.run("info", ours)
    check('summary 9 30 "9"' in info.decode("latin-1").splitlines(),
          "the conflicting merge is a script file one revision on")

    protected = os.path.join(work, "protected.qxs")
    before = read(ours)
    rc, _, err = qxs.run("merge", base, ours, protected)
    check(rc == 1 and MSG_PASSWORD in err and read(ours) == before,
          "a merge with an unreadable side leaves ours as it was")


def answer(result):
    """(status, output, message) with the message's line ends made alike: a
    Windows program writes CR LF to its error stream."""
    rc, out, err = result
    return rc, out, err.replace("\r\n", "\n")


def check_other_build(qxs, other, work):
    """Each build reads the other's files and gives the same answers."""
    text = b"Sub Main\r\n\tMsgBox \"caf\xe9\"\r\nEnd Sub\r\n" + b"' more\r\n" * 700
    src = os.path.join(work, "both.txt")
    write(src, text)
    for writer, reader, tag in ((qxs, other, "this->other"), (other, qxs, "other->this")):
        out = os.path.join(work, "both_%s.qxs" % tag.replace("->", "_"))
        rc, _, err = writer.run("pack", src, out, "--author", "Ann", "--title", "Both",
                                "--password", "Pw")
        check(rc == 0, "%s: pack (%s)" % (tag, err))
        rc, got, err = reader.run("cat", out, "--password", "pw")
        check(rc == 0 and got == text, "%s: cat reads the other's file (%s)" % (tag, err))
        a = writer.run("info", out, "--password", "pw")
        b = reader.run("info", out, "--password", "pw")
        check(a == b and a[0] == 0, "%s: info agrees:\n%r\n%r" % (tag, a, b))
        props = os.path.join(work, "both_%s.props" % tag.replace("->", "_"))
        write(props, a[1])
        repacked = out + ".re"
        rc, _, err = writer.run("pack", src, repacked, "--props", props, "--password", "Pw")
        check(rc == 0 and reader.run("info", repacked, "--password", "pw") == a,
              "%s: pack --props read by the other (%s)" % (tag, err))
        ole = olefile.OleFileIO(out)
        check(complement(ole.openstream("Source").read()) == text, "%s: olefile reads it" % tag)
        ole.close()
        rc, _, err = reader.run("cat", out, "--password", "wrong")
        check(rc == 1 and err.strip() == MSG_PASSWORD, "%s: the wrong password message" % tag)
    for name in ("v0300040a.qxs", "v0150040a.qxs", "bad.qxs", "protected.qxs"):
        path = os.path.join(work, name)
        a, b = answer(qxs.run("cat", path)), answer(other.run("cat", path))
        check(a == b and a[0] == 1, "both builds answer alike for %s:\n%r\n%r" % (name, a, b))
    for command in ("textconv", "info"):
        path = os.path.join(work, "py20.qxs")
        a, b = answer(qxs.run(command, path)), answer(other.run(command, path))
        check(a == b and a[0] == 0, "both builds' %s agree:\n%r\n%r" % (command, a, b))


def check_editor_reads(writer, editor_open, wine_run, work):
    """The editor opens files the given qxs wrote and shows their text."""
    cases = []
    text = b"Sub Main\r\n\tMsgBox \"caf\xe9\"\r\nEnd Sub\r\n" + b"' filler\r\n" * 300
    src = os.path.join(work, "ed.txt")
    write(src, text)
    path = os.path.join(work, "ed_packed.qxs")
    rc, _, err = writer.run("pack", src, path, "--author", "Ann")
    check(rc == 0, "pack for the editor (%s)" % err)
    cases.append((path, text))
    # A format 1.00 file written from its properties, and a merge result.
    lines = ["script 1.00", 'summary 4 30 "Ann"', "summary 19 3 0", 'script 21 30 ""',
             "script 20 3 16778250", "script 22 3 0", ""]
    write(os.path.join(work, "ed10.props"), "\n".join(lines).encode())
    old = b"Print 1\r\nPrint 2\r\n"
    write(os.path.join(work, "ed10.bas"), old)
    path10 = os.path.join(work, "ed10.qxs")
    rc, _, err = writer.run("pack", os.path.join(work, "ed10.bas"), path10, "--props",
                            os.path.join(work, "ed10.props"))
    check(rc == 0, "pack of a 1.00 file for the editor (%s)" % err)
    cases.append((path10, old))
    for path, expected in cases:
        p = subprocess.run([wine_run, editor_open, path], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=180)
        title = b"Velmor Basic Editor - " + os.path.basename(path).encode()
        # The view shows the lines of the text; a last CR LF ends the last line.
        want = title + b"\r\n" + expected
        check(p.returncode == 0 and p.stdout == want,
              "the editor shows the text of %s (rc %d):\n%r\n%r" %
              (os.path.basename(path), p.returncode, p.stdout[:300], p.stderr[-300:]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine-run")
    ap.add_argument("--qxs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--other-qxs")
    ap.add_argument("--editor-open")
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    qxs = Qxs(a.wine_run, a.qxs)
    check_pack(qxs, a.work)
    check_foreign_files(qxs, a.work)
    check_text_and_arguments(qxs, a.work)
    check_round_trip(qxs, a.work)
    check_protection(qxs, a.work)
    check_diff_textconv_merge(qxs, a.work)
    if a.other_qxs:
        if os.path.exists(a.other_qxs):
            check_other_build(qxs, Qxs(None, a.other_qxs), a.work)
        else:
            check(False, "the native qxs %s is missing: build the native tree first" %
                  a.other_qxs)
    if a.editor_open:
        writer = Qxs(None, a.other_qxs) if a.other_qxs and os.path.exists(a.other_qxs) else qxs
        check_editor_reads(writer, a.editor_open, a.wine_run, a.work)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all cross-checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
