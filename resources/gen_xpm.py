#!/usr/bin/env python3
"""Writes the pixel-exact pictures of the skin as XPM text (frame pieces, the two frame button
strips, the popup's style picture and its button strip).

Run it from anywhere: python3 resources/gen_xpm.py. The XPM files it writes are committed, so the
build does not need Python; small touch-ups can be made in the XPM text directly, but they are lost
when this script runs again.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# One look: window colour, button-bar blue, a darker blue for the frame.
WINDOW = (223, 238, 251)
BAR = (167, 190, 228)
FRAME = (91, 128, 192)
FRAME_LIGHT = (127, 161, 217)
OUTLINE = (46, 79, 138)
TITLE_TOP = (190, 210, 240)
TITLE_BOTTOM = (150, 180, 228)
STATUS_TOP = (208, 224, 246)
STATUS_BOTTOM = (186, 207, 238)
WHITE = (255, 255, 255)
RED = (205, 72, 66)
RED_LIGHT = (226, 98, 90)
RED_DARK = (160, 46, 42)
KEY = (0, 255, 0)
CREAM = (255, 248, 220)
BLACK = (0, 0, 0)
INK = (31, 63, 122)
NONE = None  # transparent


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def write_xpm(name, rows):
    """rows: list of lists of colours (RGB tuples or None)."""
    h = len(rows)
    w = len(rows[0])
    assert all(len(r) == w for r in rows), name
    colours = []
    for r in rows:
        for c in r:
            if c not in colours:
                colours.append(c)
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@"
    cpp = 1 if len(colours) <= len(chars) else 2
    if cpp == 1:
        codes = list(chars[: len(colours)])
    else:
        codes = [a + b for a in chars for b in chars][: len(colours)]
    ident = name.replace(".", "_")
    out = ["/* XPM */", f"static const char *{ident}[] = {{", f'"{w} {h} {len(colours)} {cpp}",']
    for code, c in zip(codes, colours):
        value = "None" if c is None else "#%02X%02X%02X" % c
        out.append(f'"{code} c {value}",')
    lookup = dict(zip(colours, codes))
    for i, r in enumerate(rows):
        line = "".join(lookup[c] for c in r)
        out.append(f'"{line}"' + ("," if i < h - 1 else ""))
    out.append("};")
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(out) + "\n")


def grid(w, h, colour):
    return [[colour] * w for _ in range(h)]


# ---------------------------------------------------------------- frame
TITLE_ROWS = 43  # rows 0..42 are the title bar, the rest of the 70-row top pieces is window colour


def top_row_colour(y):
    if y == 0:
        return OUTLINE
    if y == 1:
        return mix(TITLE_TOP, WHITE, 0.5)
    if y < TITLE_ROWS - 1:
        return mix(TITLE_TOP, TITLE_BOTTOM, (y - 2) / (TITLE_ROWS - 4))
    if y == TITLE_ROWS - 1:
        return FRAME
    return WINDOW


# side edges: 8 wide; outer column outline, then the frame blue, a light inner line, window colour
LEFT_EDGE = [OUTLINE, FRAME, FRAME, FRAME, FRAME_LIGHT, BAR, WINDOW, WINDOW]
RIGHT_EDGE = list(reversed(LEFT_EDGE))
BOTTOM_ROWS = 32
STATUS_FROM = 4  # rows 0..3 continue the window, then the status strip


def bottom_row_colour(y):
    if y < STATUS_FROM - 1:
        return WINDOW
    if y == STATUS_FROM - 1:
        return BAR
    if y == BOTTOM_ROWS - 1:
        return OUTLINE
    if y >= BOTTOM_ROWS - 4:
        return FRAME
    return mix(STATUS_TOP, STATUS_BOTTOM, (y - STATUS_FROM) / (BOTTOM_ROWS - 5 - STATUS_FROM))


def top_piece(w, edge):
    rows = []
    for y in range(70):
        c = top_row_colour(y)
        row = [c] * w
        if edge is not None and y >= TITLE_ROWS:
            row = edge_row(w, edge)
        if edge is not None and y < TITLE_ROWS and y > 0:
            # the outer column carries the outline down the title bar too
            if edge is LEFT_EDGE:
                row[0] = OUTLINE
            else:
                row[-1] = OUTLINE
        rows.append(row)
    return rows


def edge_row(w, edge):
    if edge is LEFT_EDGE:
        return edge + [WINDOW] * (w - len(edge))
    return [WINDOW] * (w - len(edge)) + edge


def bottom_piece(w, edge):
    rows = []
    for y in range(BOTTOM_ROWS):
        c = bottom_row_colour(y)
        if edge is not None and y < STATUS_FROM:
            row = edge_row(w, edge)
        else:
            row = [c] * w
            if edge is not None and y < BOTTOM_ROWS - 1:
                if edge is LEFT_EDGE:
                    row[0] = OUTLINE
                else:
                    row[-1] = OUTLINE
        rows.append(row)
    return rows


write_xpm("frame_tl.xpm", top_piece(12, LEFT_EDGE))
write_xpm("frame_t.xpm", top_piece(8, None))
write_xpm("frame_tr.xpm", top_piece(8, RIGHT_EDGE))
write_xpm("frame_l.xpm", [edge_row(8, LEFT_EDGE) for _ in range(16)])
write_xpm("frame_r.xpm", [edge_row(8, RIGHT_EDGE) for _ in range(16)])
write_xpm("frame_bl.xpm", bottom_piece(8, LEFT_EDGE))
write_xpm("frame_b.xpm", bottom_piece(8, None))
write_xpm("frame_br.xpm", bottom_piece(8, RIGHT_EDGE))


# ---------------------------------------------------------------- frame buttons
def caption_button(w, h, face, glyph, rounded_left):
    """A flat caption button hanging from the top edge; glyph(x, y) -> True where the mark is."""
    rows = grid(w, h, face)
    for y in range(h):
        for x in range(w):
            if y == h - 1 or (rounded_left and x == 0):
                rows[y][x] = OUTLINE
            if glyph(x, y):
                rows[y][x] = WHITE
    # a rounded lower-left corner lets the title bar show through
    if rounded_left:
        for (x, y) in [(0, h - 1), (1, h - 1), (0, h - 2)]:
            rows[y][x] = NONE
        rows[h - 2][1] = OUTLINE
    return rows


def cross(cx, cy, half):
    def g(x, y):
        dx, dy = x - cx, y - cy
        if abs(dx) > half or abs(dy) > half:
            return False
        return abs(dx - dy) <= 0.5 or abs(dx + dy) <= 0.5 or abs(dx - dy + 1) <= 0.5 or abs(dx + dy - 1) <= 0.5

    return g


def bar(x0, x1, y0, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def strip(pictures):
    h = len(pictures[0])
    return [sum((p[y] for p in pictures), []) for y in range(h)]


close_glyph = cross(21, 10, 5)
write_xpm("btn_close.xpm", strip([
    caption_button(43, 22, RED_LIGHT, close_glyph, False),   # hovered
    caption_button(43, 22, RED, close_glyph, False),         # normal
    caption_button(43, 22, RED_DARK, cross(22, 11, 5), False),  # pressed (mark sinks one pixel)
]))
min_glyph = bar(8, 17, 13, 14)
write_xpm("btn_min.xpm", strip([
    caption_button(26, 22, FRAME_LIGHT, min_glyph, True),
    caption_button(26, 22, FRAME, min_glyph, True),
    caption_button(26, 22, OUTLINE, bar(9, 18, 14, 15), True),
]))


# ---------------------------------------------------------------- popup style picture
def corner(cx, cy):
    """Colour of a pixel of a rounded corner, for a circle of radius 7 centred at (cx, cy)."""
    def colour(x, y):
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if d > 7.0:
            return KEY
        if d > 6.0:
            return BLACK
        return CREAM
    return colour


style = grid(20, 57, KEY)
tl, tr = corner(7, 7), corner(13, 7)
bl, br = corner(7, 8), corner(13, 8)
for y in range(0, 7):
    for x in range(0, 7):
        style[y][x] = tl(x, y)
    for x in range(13, 20):
        style[y][x] = tr(x, y)
    for x in range(7, 13):
        style[y][x] = BLACK if y == 0 else CREAM   # top edge
for x in range(20):
    style[7][x] = BLACK if x in (0, 19) else CREAM  # side edges and fill
for y in range(8, 15):
    for x in range(0, 7):
        style[y][x] = bl(x, y)
    for x in range(13, 20):
        style[y][x] = br(x, y)
    for x in range(7, 13):
        style[y][x] = BLACK if y == 14 else CREAM  # bottom edge


def tail_row(k):
    """Row k (0 = tip, 20 = open base) of the tail: a right triangle with its upright side in
    column 19 and its slanted side ending at column 4 of the base."""
    row = [KEY] * 20
    left = 19 - round(k * 15 / 20)
    for x in range(left, 20):
        row[x] = CREAM
    row[left] = BLACK
    row[19] = BLACK
    if k == 20:
        # the base lies on the body's outline: outline outside the triangle, open inside it
        for x in range(0, left + 1):
            row[x] = BLACK
    return row


for k in range(21):
    style[36 + k] = tail_row(k)       # upward tail, tip at row 36
    style[35 - k] = tail_row(k)       # downward tail, tip at row 35, base at row 15
write_xpm("tip_style.xpm", style)


# ---------------------------------------------------------------- popup buttons
FONT_O = [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."]
FONT_K = ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"]


def popup_button(face, border, ink, glyph_rows, shift):
    pic = grid(18, 18, NONE)
    for y in range(1, 17):
        for x in range(1, 17):
            edge = x in (1, 16) or y in (1, 16)
            if (x in (1, 16)) and (y in (1, 16)):
                continue  # cut corners
            if face is None:
                continue
            pic[y][x] = border if edge else face
    for (x, y) in glyph_rows:
        pic[y + shift][x + shift] = ink
    return pic


def ok_pixels():
    pts = []
    for y in range(7):
        for x in range(5):
            if FONT_O[y][x] == "#":
                pts.append((3 + x, 5 + y))  # O
            if FONT_K[y][x] == "#":
                pts.append((9 + x, 5 + y))  # K
    return pts


def cross_pixels():
    pts = []
    for i in range(8):
        for (x, y) in [(5 + i, 5 + i), (12 - i, 5 + i)]:
            pts.append((x, y))
    # one pixel more on each stroke makes the cross read at this size
    for i in range(7):
        pts.append((6 + i, 5 + i))
        pts.append((11 - i, 5 + i))
    return pts


X = cross_pixels()
OK = ok_pixels()
write_xpm("tip_buttons.xpm", strip([
    popup_button(BAR, FRAME, INK, X, 0),         # close hovered
    popup_button(None, None, FRAME, X, 0),       # close normal: just the cross
    popup_button(FRAME, OUTLINE, WHITE, X, 1),   # close pressed
    popup_button(BAR, FRAME, INK, OK, 0),        # OK hovered
    popup_button(WINDOW, FRAME, INK, OK, 0),     # OK normal
    popup_button(FRAME, OUTLINE, WHITE, OK, 1),  # OK pressed
]))
