#!/usr/bin/env python3
"""Prints the range tables of library/text/char_width.cc from the Unicode
character database that Python's unicodedata module carries.

Wide: East Asian Width W or F (this covers the emoji shown in emoji
presentation, which Unicode gives width W), and the unassigned code points
of the ideograph blocks. Zero: nonspacing and enclosing marks (Mn, Me),
format characters (Cf) but the soft hyphen and the prepended concatenation
marks, and the Hangul medial vowels and final consonants that join a
syllable.

    scripts/gen-char-width.py > /tmp/tables.txt
"""
import unicodedata


def ranges(predicate):
    out = []
    start = None
    for cp in range(0x110000 + 1):
        inside = cp <= 0x10FFFF and predicate(cp)
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


# Blocks whose unassigned code points are wide as well: the CJK ideographs
# and planes 2 and 3. Elsewhere an unassigned code point is narrow (the
# module answers a meaningless width for those).
DEFAULT_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def is_wide(cp):
    if any(lo <= cp <= hi for lo, hi in DEFAULT_WIDE):
        return True
    c = chr(cp)
    if unicodedata.category(c) == "Cn":
        return False
    return unicodedata.east_asian_width(c) in ("W", "F")


# Format characters that show a visible mark of their own (the prepended
# concatenation marks, such as the Arabic number sign).
VISIBLE_FORMAT = {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD,
                  0x070F, 0x0890, 0x0891, 0x08E2, 0x110BD, 0x110CD}


def is_zero(cp):
    if cp == 0x00AD or cp in VISIBLE_FORMAT:
        return False
    if 0x1160 <= cp <= 0x11FF or 0xD7B0 <= cp <= 0xD7FF:
        return True
    return unicodedata.category(chr(cp)) in ("Mn", "Me", "Cf")


def emit(name, table):
    print(f"// {len(table)} ranges")
    print(f"constexpr Range {name}[] = {{")
    line = "   "
    for lo, hi in table:
        item = f" {{0x{lo:04X}, 0x{hi:04X}}},"
        if len(line) + len(item) > 80:
            print(line)
            line = "   "
        line += item
    print(line)
    print("};")


print(f"// Unicode {unicodedata.unidata_version}")
emit("kWide", ranges(is_wide))
print()
emit("kZero", ranges(is_zero))
