"""A minimal compound-file writer, independent of the program under test.

Writes a version 3 compound file (512-byte sectors), or version 4 (4096-byte
sectors), with streams directly under the root: streams shorter than 4096 bytes go to the mini stream, longer ones to
regular sectors. The directory is a chain of right siblings in the compound
file's name order (length first, then upper case), every entry black.
"""
import struct

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREESECT = 0xFFFFFFFF
ENDOFCHAIN = 0xFFFFFFFE
FATSECT = 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF


def _sectors(n, size):
    return (n + size - 1) // size


def _pad(data, size):
    rem = len(data) % size
    return data if rem == 0 else data + b"\0" * (size - rem)


def _name_key(name):
    return (len(name), name.upper())


def guid_bytes(text):
    """'{6662ED40-0DC7-101B-A666-04021C007002}' -> the 16 serialized bytes."""
    t = text.strip("{}").split("-")
    d1, d2, d3 = int(t[0], 16), int(t[1], 16), int(t[2], 16)
    d4 = bytes.fromhex(t[3] + t[4])
    return struct.pack("<IHH", d1, d2, d3) + d4


def build(streams, root_clsid=b"\0" * 16, version=3):
    """streams: list of (name, bytes). Returns the bytes of the compound file."""
    SECTOR = 4096 if version == 4 else 512  # noqa: N806
    streams = sorted(streams, key=lambda s: _name_key(s[0]))
    # Mini stream contents.
    mini_data = b""
    mini_start = {}
    for name, data in streams:
        if len(data) < CUTOFF:
            mini_start[name] = len(mini_data) // MINI
            mini_data += _pad(data, MINI) if data else b""
    n_mini_sectors = len(mini_data) // MINI
    minifat = []
    for name, data in streams:
        if len(data) < CUTOFF and data:
            count = _sectors(len(data), MINI)
            first = mini_start[name]
            for i in range(count):
                minifat.append(first + i + 1 if i + 1 < count else ENDOFCHAIN)
    minifat_bytes = _pad(b"".join(struct.pack("<I", v) for v in minifat), SECTOR) if minifat else b""

    n_dir = _sectors((len(streams) + 1) * 128, SECTOR)
    n_minifat = len(minifat_bytes) // SECTOR
    n_ministream = _sectors(len(mini_data), SECTOR)
    big = [(name, data) for name, data in streams if len(data) >= CUTOFF]
    n_big = sum(_sectors(len(d), SECTOR) for _, d in big)
    payload = n_dir + n_minifat + n_ministream + n_big
    n_fat = 1
    while n_fat * (SECTOR // 4) < n_fat + payload:
        n_fat += 1
    if n_fat > 109:
        raise ValueError("file too large for this writer")

    fat = [FREESECT] * (n_fat * SECTOR // 4)
    pos = 0

    def chain(count):
        nonlocal pos
        if count == 0:
            return ENDOFCHAIN
        first = pos
        for i in range(count):
            fat[pos + i] = pos + i + 1 if i + 1 < count else ENDOFCHAIN
        pos += count
        return first

    for i in range(n_fat):
        fat[i] = FATSECT
    pos = n_fat
    dir_first = chain(n_dir)
    minifat_first = chain(n_minifat)
    ministream_first = chain(n_ministream)
    big_first = {}
    for name, data in big:
        big_first[name] = chain(_sectors(len(data), SECTOR))

    def entry(name, kind, child, right, clsid, start, size):
        raw = name.encode("utf-16-le") + b"\0\0"
        return (
            raw.ljust(64, b"\0")
            + struct.pack("<HBB", len(raw), kind, 1)
            + struct.pack("<III", NOSTREAM, right, child)
            + clsid
            + struct.pack("<I", 0)
            + b"\0" * 16
            + struct.pack("<III", start, size, 0)
        )

    entries = [
        entry("Root Entry", 5, 1 if streams else NOSTREAM, NOSTREAM, root_clsid,
              ministream_first if n_ministream else ENDOFCHAIN, len(mini_data))
    ]
    for i, (name, data) in enumerate(streams):
        right = i + 2 if i + 1 < len(streams) else NOSTREAM
        if len(data) >= CUTOFF:
            start = big_first[name]
        else:
            start = mini_start[name] if data else ENDOFCHAIN
        entries.append(entry(name, 2, NOSTREAM, right, b"\0" * 16, start, len(data)))
    directory = b"".join(entries)
    unused = b"\0" * 68 + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM) + b"\0" * 48
    while len(directory) < n_dir * SECTOR:
        directory += unused

    difat = list(range(n_fat)) + [FREESECT] * (109 - n_fat)
    header = (
        bytes.fromhex("D0CF11E0A1B11AE1")
        + b"\0" * 16
        + struct.pack("<HHHHH", 0x3E, version, 0xFFFE, 12 if version == 4 else 9, 6)
        + b"\0" * 6
        + struct.pack("<IIIIIIIII", n_dir if version == 4 else 0, n_fat, dir_first, 0, CUTOFF,
                      minifat_first if n_minifat else ENDOFCHAIN, n_minifat, ENDOFCHAIN, 0)
        + b"".join(struct.pack("<I", v) for v in difat)
    )
    assert len(header) == 512
    header = header.ljust(SECTOR, b"\0")
    body = b"".join(struct.pack("<I", v) for v in fat)
    body += directory + minifat_bytes + _pad(mini_data, SECTOR)
    for name, data in big:
        body += _pad(data, SECTOR)
    return header + body
