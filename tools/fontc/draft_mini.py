#!/usr/bin/env python3
"""Writes the first drafts of the two small fonts (assets/fonts/mini.txt and
mini_bold.txt) from the compact 5-pixel designs below. Accented letters are
composed from a letter and an accent; the bold font is the regular one
widened by one pixel. The drafts are then tuned by hand; not part of the build.

    draft_mini.py OUTDIR
"""
import re
import sys

HEIGHT = 8

def widths(path):
    text = open(path).read()
    blocks = re.findall(r'\{"(mini\w*\.txt)".*?"([\d ]+)"\s*"([\d ]+)",\s*"([\d ]+)"\s*"([\d ]+)"\}', text, re.S)
    out = {}
    for name, a1, a2, b1, b2 in blocks:
        a = [int(v) for v in (a1 + a2).split()]
        b = [int(v) for v in (b1 + b2).split()]
        w = {}
        for i, v in enumerate(a): w[32 + i] = v
        for c in range(127, 160): w[c] = 2 if name == 'mini.txt' else 3
        for i, v in enumerate(b): w[160 + i] = v
        out[name] = w
    return out

# Capitals and digits: rows 1..5. Lower case: rows 1..7 (ascender, four rows of
# x-height, two of descender); None marks "starts at row 2".
CAPS = {
 'A': [".###.", "#...#", "#####", "#...#", "#...#"], 'B': ["####.", "#...#", "####.", "#...#", "####."],
 'C': [".####", "#....", "#....", "#....", ".####"], 'D': ["####.", "#...#", "#...#", "#...#", "####."],
 'E': ["#####", "#....", "####.", "#....", "#####"], 'F': ["#####", "#....", "####.", "#....", "#...."],
 'G': [".####", "#....", "#..##", "#...#", ".###."], 'H': ["#...#", "#...#", "#####", "#...#", "#...#"],
 'I': ["#####", "..#..", "..#..", "..#..", "#####"], 'J': ["....#", "....#", "....#", "#...#", ".###."],
 'K': ["#...#", "#..#.", "###..", "#..#.", "#...#"], 'L': ["#....", "#....", "#....", "#....", "#####"],
 'M': ["#...#", "##.##", "#.#.#", "#...#", "#...#"], 'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#"],
 'O': [".###.", "#...#", "#...#", "#...#", ".###."], 'P': ["####.", "#...#", "####.", "#....", "#...."],
 'Q': [".###.", "#...#", "#...#", "#..#.", ".##.#"], 'R': ["####.", "#...#", "####.", "#..#.", "#...#"],
 'S': [".####", "#....", ".###.", "....#", "####."], 'T': ["#####", "..#..", "..#..", "..#..", "..#.."],
 'U': ["#...#", "#...#", "#...#", "#...#", ".###."], 'V': ["#...#", "#...#", "#...#", ".#.#.", "..#.."],
 'W': ["#...#", "#...#", "#.#.#", "##.##", "#...#"], 'X': ["#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
 'Y': ["#...#", ".#.#.", "..#..", "..#..", "..#.."], 'Z': ["#####", "...#.", "..#..", ".#...", "#####"],
 '0': [".###.", "#..##", "#.#.#", "##..#", ".###."], '1': [".#.", "##.", ".#.", ".#.", "###"],
 '2': ["####.", "....#", ".###.", "#....", "#####"], '3': ["####.", "....#", ".###.", "....#", "####."],
 '4': ["#..#.", "#..#.", "#####", "...#.", "...#."], '5': ["#####", "#....", "####.", "....#", "####."],
 '6': [".###.", "#....", "####.", "#...#", ".###."], '7': ["#####", "....#", "...#.", "..#..", "..#.."],
 '8': [".###.", "#...#", ".###.", "#...#", ".###."], '9': [".###.", "#...#", ".####", "....#", ".###."],
 'Æ': [".######", "#..#...", "######.", "#..#...", "#..####"],
 'Ð': ["####.", "#...#", "###.#", "#...#", "####."], 'Ø': [".####", "#..##", "#.#.#", "##..#", "####."],
 'Þ': ["#...", "###.", "#..#", "###.", "#..."], 'ß': [".##..", "#..#.", "#.#..", "#..#.", "#.##."],
}
X = None  # placeholder for an empty ascender row
LOWER = {
 'a': [X, ".###.", "....#", ".####", "#..##", ".##.#"][:1] + [".###.", "#...#", "#..##", ".##.#"],
 'b': ["#....", "####.", "#...#", "#...#", "####."], 'c': [X, ".####", "#....", "#....", ".####"],
 'd': ["....#", ".####", "#...#", "#...#", ".####"], 'e': [X, ".###.", "#####", "#....", ".####"],
 'f': ["..###", ".#...", "####.", ".#...", ".#..."], 'g': [X, ".####", "#...#", "#...#", ".####", "....#", ".###."],
 'h': ["#....", "####.", "#...#", "#...#", "#...#"], 'i': [X, ".##..", "..#..", "..#..", ".###."],
 'j': [X, "...##", "....#", "....#", "....#", "#...#", ".###."], 'k': ["#....", "#..#.", "###..", "#..#.", "#...#"],
 'l': [".##..", "..#..", "..#..", "..#..", ".###."], 'm': [X, "##.#.", "#.#.#", "#.#.#", "#.#.#"],
 'n': [X, "####.", "#...#", "#...#", "#...#"], 'o': [X, ".###.", "#...#", "#...#", ".###."],
 'p': [X, "####.", "#...#", "#...#", "####.", "#....", "#...."],
 'q': [X, ".####", "#...#", "#...#", ".####", "....#", "....#"], 'r': [X, "#.##.", "##..#", "#....", "#...."],
 's': [X, ".####", ".##..", "...##", "####."], 't': [".#...", "####.", ".#...", ".#..#", "..##."],
 'u': [X, "#...#", "#...#", "#..##", ".##.#"], 'v': [X, "#...#", "#...#", ".#.#.", "..#.."],
 'w': [X, "#...#", "#.#.#", "#.#.#", ".#.#."], 'x': [X, "#...#", ".#.#.", ".#.#.", "#...#"],
 'y': [X, "#...#", "#...#", "#...#", ".####", "....#", ".###."], 'z': [X, "#####", "...#.", ".#...", "#####"],
 'æ': [X, ".##.##.", "..#####", "#.#....", ".##.###"], 'ð': [".##..", "...#.", ".####", "#...#", ".###."],
 'ø': [X, ".####", "#..##", "##..#", "####."], 'þ': ["#...", "###.", "#..#", "#..#", "###.", "#...", "#..."],
}
# Punctuation: (first row, rows).
PUNCT = {
 '!': (1, ["#", "#", "#", ".", "#"]), '"': (1, ["#.#", "#.#"]),
 '#': (1, [".#..#.", "######", ".#..#.", "######", ".#..#."]), "'": (1, ["#", "#"]),
 '(': (1, [".#", "#.", "#.", "#.", ".#"]), ')': (1, ["#.", ".#", ".#", ".#", "#."]),
 '+': (2, ["..#..", "#####", "..#.."]), ',': (5, [".#", "#."]), '-': (3, ["#####"]), '.': (5, ["#"]),
 '/': (1, ["....##", "...#..", "..#...", ".#....", "##...."]), ':': (2, ["..#..", ".....", "..#.."]),
 ';': (2, [".#.", "...", ".#.", "#.."]), '=': (2, ["#####", ".....", "#####"]),
 '?': (1, [".###.", "#...#", "..##.", ".....", "..#.."]), '[': (1, ["##", "#.", "#.", "#.", "##"]),
 '\\': (1, ["##....", "..#...", "...#..", "....#.", "....##"]), ']': (1, ["#", "#", "#", "#", "#"]),
 '^': (1, [".#.", "#.#"]), '_': (6, ["#####"]), '`': (1, ["#.", ".#"]),
 '{': (1, [".##", ".#.", "#..", ".#.", ".##"]), '|': (1, ["#", "#", "#", "#", "#", "#"]),
 '}': (1, ["##.", ".#.", "..#", ".#.", "##."]), '~': (2, [".#.#", "#.#."]),
}
ACCENTS = {  # two rows above a shortened letter
 'grave': {5: [".#...", "..#.."], 3: ["#..", ".#."], 4: ["#...", ".#.."]},
 'acute': {5: ["...#.", "..#.."], 3: ["..#", ".#."], 4: ["..#.", ".#.."]},
 'circ': {5: ["..#..", ".#.#."], 3: [".#.", "#.#"], 4: [".#..", "#.#."]},
 'tilde': {5: [".##.#", "#.##."], 3: [".##", "##."], 4: [".#.#", "#.#."]},
 'diaer': {5: [".#.#.", "....."], 3: ["#.#", "..."], 4: ["#.#.", "...."]},
 'ring': {5: [".###.", ".#.#."], 3: [".#.", "#.#"], 4: [".##.", "#..#"]},
}
I3 = ["###", ".#.", ".#.", ".#.", "###"]
i3 = ["##.", ".#.", ".#.", "###"]
LATIN = {}
for base, names in (('A', 'grave acute circ tilde diaer ring'), ('E', 'grave acute circ diaer'),
                    ('I', 'grave acute circ diaer'), ('N', 'tilde'), ('O', 'grave acute circ tilde diaer'),
                    ('U', 'grave acute circ diaer'), ('Y', 'acute')):
    LATIN[base] = names.split()
LATIN1_CAPS = "ÀÁÂÃÄÅ" "ÈÉÊË" "ÌÍÎÏ" "Ñ" "ÒÓÔÕÖ" "ÙÚÛÜ" "Ý"
LATIN1_LOWER = "àáâãäå" "èéêë" "ìíîï" "ñ" "òóôõö" "ùúûü" "ý"

def cell(w):
    return [["."] * w for _ in range(HEIGHT)]

def put(c, row, rows):
    for j, r in enumerate(rows):
        if r is None or not 0 <= row + j < HEIGHT:
            continue
        for i, ch in enumerate(r):
            if ch == '#' and i < len(c[0]):
                c[row + j][i] = '#'

def fit(rows, w):
    """Centres narrower designs in w columns."""
    width = max(len(r) for r in rows if r is not None)
    pad = max(0, (w - width) // 2)
    return [None if r is None else "." * pad + r for r in rows]

def shorten(rows):
    """Drops one inner row so a capital is four rows tall under its accent."""
    drop = 3 if rows == CAPS['Y'] else 1
    return rows[:drop] + rows[drop + 1:]

def design(ch, w):
    c = cell(w)
    if ch in CAPS:
        put(c, 1, fit(CAPS[ch], w))
    elif ch in LOWER:
        put(c, 1, fit(LOWER[ch], w))
    elif ch in PUNCT:
        row, rows = PUNCT[ch]
        put(c, row, fit(rows, w))
    elif ch in LATIN1_CAPS or ch in LATIN1_LOWER or ch in 'Çç':
        if ch == 'Ç':
            put(c, 1, fit(CAPS['C'], w)); put(c, 6, fit(["..#..", ".#..."], w))
        elif ch == 'ç':
            put(c, 1, fit(LOWER['c'], w)); put(c, 6, fit(["..#..", ".#..."], w))
        else:
            upper = ch in LATIN1_CAPS
            idx = (LATIN1_CAPS if upper else LATIN1_LOWER).index(ch)
            k = 0
            for base, names in LATIN.items():
                if idx < k + len(names):
                    accent = names[idx - k]
                    break
                k += len(names)
            if upper:
                body = shorten(I3 if base == 'I' else CAPS[base])
                put(c, 2, fit(body, w))
            else:
                low = base.lower()
                body = i3 if low == 'i' else [r for r in LOWER[low][1:]]
                put(c, 2, fit(body, w))
            put(c, 0, fit(ACCENTS[accent][min(w, 5) if w in (3, 4, 5) else 5], w))
    elif ch == 'ÿ':
        put(c, 1, fit(LOWER['y'], w)); put(c, 0, fit(ACCENTS['diaer'][5][:1], w))
    return c

def embolden(c, w):
    out = cell(w)
    for j in range(HEIGHT):
        for i in range(w):
            if (i < len(c[j]) and c[j][i] == '#') or (i >= 1 and i - 1 < len(c[j]) and c[j][i - 1] == '#'):
                out[j][i] = '#'
    return out

def main():
    outdir = sys.argv[1]
    here = __file__.rsplit('/', 1)[0]
    w = widths(here + '/font_widths.h')
    blank = set('$%&*<>@') | {chr(c) for c in range(160, 192)} | {'×', '÷'}
    for name, record, strip, bold in (('mini.txt', 'Mini', 'MiniFont', False),
                                      ('mini_bold.txt', 'Mini_Bold', 'MiniBold', True)):
        widths_of = w[name]
        lines = ["# %s: small %sfont, 5-pixel capitals; drafted by tools/fontc/draft_mini.py, tuned by hand."
                 % (record, "bold " if bold else ""),
                 "font " + record, "strip " + strip, "height 8", "baseline 6", "autospace 1", "cell 8"]
        for code in range(32, 256):
            width = widths_of[code]
            ch = chr(code)
            if 127 <= code < 160:
                c = cell(width)
                for r in range(1, 6):
                    for i in range(width):
                        if (r + i) % 2 == 0:
                            c[r][i] = '#'
                shown = 'placeholder'
            elif code == 32 or ch in blank:
                c = cell(width)
                shown = ch if code > 32 else 'space'
            elif bold and ch == ':':
                c = cell(width); c[2][0] = '#'; c[4][0] = '#'
                shown = ch
            elif bold and ch == 'Æ':
                c = cell(width); put(c, 1, [".#####", "#.#...", "#####.", "#.#...", "#.####"]); c = embolden(c, width)
                shown = ch
            elif bold:
                c = embolden(design(ch, width - 1), width)
                shown = ch
            else:
                c = design(ch, width)
                shown = ch
            lines.append("")
            lines.append("glyph %d %d %s" % (code, width, shown))
            lines += ["".join(r) for r in c]
        open(outdir + '/' + name, 'w', encoding='utf-8').write("\n".join(lines) + "\n")

main()
