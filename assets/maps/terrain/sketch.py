#!/usr/bin/env python3
"""Drafts the terrain art sources (*.spr) of the map tiles.

The .spr files are the art: edit them by hand like any other art file. This script only drew
their first version from a few rules per terrain (fill pattern, border by distance to the edge)
and can redraw a terrain from scratch: `python3 sketch.py [terrain...]` overwrites those files.

An autotile block is 32 x 48 pixels: the kind tile (a lone piece), the inner-corner tile, then a
2 x 2 island whose corners, edges and middle the pieces are cut from (see engine/tiles).
"""
import sys, os

HERE = os.path.dirname(os.path.abspath(__file__))


def h(x, y, s=0):
    """A steady pseudo-random number 0..255 for a pixel."""
    v = (x * 374761393 + y * 668265263 + s * 2147483647) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return (v ^ (v >> 16)) & 0xFF


def block(fill, border, corner_round=1):
    """32 x 48 autotile block. fill(x, y) gives the inside colour (x, y taken mod 16 by the
    caller's pattern); border(d, side, x, y, base) recolours a pixel d pixels from the outside
    (side 'h' for a horizontal edge, 'v' vertical, 'c' corner), or returns None to keep base."""
    W, H = 32, 48
    img = [['.'] * W for _ in range(H)]

    def px(x, y, dx, dy, sides):
        # dx, dy: distances to the nearest outside in x and y (None = no outside that way)
        base = fill(x % 16, y % 16)
        ds = [(d, s) for d, s in ((dx, 'v'), (dy, 'h')) if d is not None]
        if not ds:
            return base
        d, s = min(ds)
        if dx is not None and dy is not None:
            # rounded outer corner
            if dx + dy < corner_round:
                return '.'
            if abs(dx - dy) <= 0 and dx < 3:
                s = 'c'
            d = min(dx, dy)
        c = border(d, s, x % 16, y % 16, base)
        return base if c is None else c

    # island: rows 16..47, cols 0..31
    for y in range(32):
        for x in range(32):
            dx = min(x, 31 - x)
            dy = min(y, 31 - y)
            img[16 + y][x] = px(x, y, dx if dx < 6 else None, dy if dy < 6 else None, None)
    # inner corners tile: cols 16..31, rows 0..15; the outside is the diagonal corner only
    for y in range(16):
        for x in range(16):
            cx = x if x < 8 else 15 - x
            cy = y if y < 8 else 15 - y
            d = max(cx, cy)
            base = fill(x, y)
            if d < 6:
                if d < corner_round:
                    c = '.'
                else:
                    c = border(d, 'i', x, y, base)
                img[y][16 + x] = base if c is None else c
            else:
                img[y][16 + x] = base
    # kind tile: the lone piece, the island's four outer corners
    for y in range(16):
        for x in range(16):
            sx = x if x < 8 else x + 16
            sy = y if y < 8 else y + 16
            img[y][x] = img[16 + sy][sx]
    return [''.join(r) for r in img]


def tile(f):
    return [''.join(f(x, y) for x in range(16)) for y in range(16)]


def write(name, frames, note):
    with open(os.path.join(HERE, name + '.spr'), 'w') as out:
        out.write('# %s\n' % note)
        for fname, rows in frames:
            out.write('frame %s\n' % fname)
            out.write('\n'.join(rows) + '\nend\n\n')


# --- castle floor: grey flagstones, 8 x 8 stones in offset rows -------------------------------
def floor_fill(x, y):
    ox = 4 if (y // 8) % 2 else 0
    sx, sy = (x + ox) % 8, y % 8
    if sy == 7 or sx == 7:
        return 'g'
    if sy == 0 or sx == 0:
        return 'w' if h(x // 8, y // 8, 1) % 3 == 0 else 'G'
    n = h(x, y, 2)
    return 'w' if n < 14 else ('g' if n > 244 else 'G')


def floor_border(d, s, x, y, base):
    if d == 0:
        return 'K'
    if d == 1:
        return 'g' if s != 'c' else 'k'
    return None


def floor_cracked(x, y):
    c = floor_fill(x, y)
    if (x, y) in {(3, 2), (4, 3), (4, 4), (5, 5), (6, 5), (11, 10), (12, 11), (12, 12), (13, 12)}:
        return 'g'
    return c


# --- carpet: red with a gold trim ------------------------------------------------------------
def carpet_fill(x, y):
    if (x + y) % 8 == 0 and (x - y) % 8 == 4:
        return 'o'
    if (x % 8, y % 8) in {(3, 4), (4, 3), (5, 4), (4, 5)}:
        return 'r'
    return 'R'


def carpet_border(d, s, x, y, base):
    return {0: 'K', 1: 'a', 2: 'A', 3: 'r'}.get(d)


# --- grass: green with tufts, a soft ragged edge ---------------------------------------------
def grass_fill(x, y):
    n = h(x, y, 3)
    if n < 18:
        return 'l'
    if n < 40:
        return 'e'
    if (x % 8, y % 8) in {(2, 3), (6, 7)}:
        return 'l'
    if (x % 8, y % 8) in {(2, 4), (6, 0)}:
        return 'e'
    return 'E'


def grass_border(d, s, x, y, base):
    n = h(x, y, 4)
    if d == 0:
        return '.' if n < 150 else 'e'
    if d == 1:
        return 'e' if n < 200 else None
    if d == 2 and n < 60:
        return 'e'
    return None


def flowers(colours, seed):
    def f(x, y):
        for (fx, fy) in ((3, 4), (11, 2), (7, 11), (13, 12)):
            if (x, y) == (fx, fy):
                return colours[h(fx, fy, seed) % len(colours)]
            if abs(x - fx) + abs(y - fy) == 1 and h(fx, fy, seed + 1) % 2 == 0 and (x - fx, y - fy) != (0, 1):
                return 'W' if colours[0] != 'W' else 'Y'
            if (x, y) == (fx, fy + 1):
                return 'e'
        return grass_fill(x, y)
    return f


# --- path: packed earth with pebbles ---------------------------------------------------------
def path_fill(x, y):
    n = h(x, y, 5)
    if n < 12:
        return 'B'
    if n > 246:
        return 'Y' if n > 252 else 'O'
    if (x % 8, y % 8) in {(5, 2), (1, 6)}:
        return 'B'
    return 't'


def path_border(d, s, x, y, base):
    n = h(x, y, 6)
    if d == 0:
        return '.' if n < 110 else 'B'
    if d == 1:
        return 'B' if n < 160 else None
    return None


# --- water: blue with moving glints; a light rim of foam -------------------------------------
def water_fill(frame):
    def f(x, y):
        xx = (x + 2 * frame) % 16
        wave = (xx + (y // 4) * 5) % 16
        if y % 8 in (2, 6) and wave in (2, 3, 4):
            return 'C' if wave == 3 else 'c'
        if h(x, y, 7) < 10:
            return 'c'
        return 'U'
    return f


def water_border(frame):
    def b(d, s, x, y, base):
        if d == 0:
            return 'w'
        if d == 1:
            return 'C' if (x + y + frame) % 3 else 'c'
        if d == 2:
            return 'c'
        return None
    return b


# --- waterfall: falling streaks, rocky sides --------------------------------------------------
def fall_fill(frame):
    def f(x, y):
        yy = (y - 5 * frame) % 16
        col = x % 8
        if col in (1, 5):
            return 'C' if (yy + col) % 8 < 5 else 'c'
        if col == 3:
            return 'c' if (yy + 3) % 16 < 9 else 'U'
        return 'U' if (yy + col * 3) % 11 else 'c'
    return f


def fall_border(d, s, x, y, base):
    if s != 'v' and s != 'c':
        return None
    if d == 0:
        return 'K'
    if d == 1:
        return 'g'
    if d == 2:
        return 'G' if y % 4 else 'g'
    return None


# --- wall top: the dark top face of the castle walls, a lit rim ------------------------------
def top_fill(x, y):
    n = h(x, y, 8)
    return 'H' if n < 20 else 'k'


def top_border(d, s, x, y, base):
    return {0: 'K', 1: 'G', 2: 'g'}.get(d)


# --- castle wall face: bricks, dark outline, shadow at the foot ------------------------------
def brick_fill(x, y):
    row = y // 4
    ox = 4 if row % 2 else 0
    bx, by = (x + ox) % 8, y % 4
    if by == 3 or bx == 7:
        return 'g'
    if by == 0:
        return 'w'
    return 'G' if h((x + ox) // 8, row, 9) % 4 else 'M'


def wall_border(d, s, x, y, base):
    if d == 0:
        return 'K'
    if s == 'h' and y >= 8 and d == 1:
        return 'k'  # the foot of the wall in shadow
    if d == 1:
        return 'g'
    return None


# --- town house wall: plaster between timber beams -------------------------------------------
def house_fill(x, y):
    if x in (0, 15) or y == 15:
        return 'b'
    if y == 7 and 0 < x < 15:
        return 'b' if x % 2 else 'n'
    n = h(x, y, 10)
    return 'W' if n < 200 else 't'


def house_border(d, s, x, y, base):
    if d == 0:
        return 'K'
    if s == 'h' and y >= 8 and d in (1, 2):
        return 'g' if d == 1 else 'G'  # stone footing
    if d == 1:
        return 'n'
    return None


# --- roof: rows of red tiles, ridge at the top, eaves in shadow ------------------------------
def roof_fill(x, y):
    row = y // 4
    ox = 2 if row % 2 else 0
    tx, ty = (x + ox) % 4, y % 4
    if ty == 3:
        return 'r'
    if tx == 0 and ty < 3:
        return 'r'
    if ty == 0:
        return 'o'
    return 'R'


def roof_border(d, s, x, y, base):
    if d == 0:
        return 'K'
    if s == 'h' and y < 8:
        return {1: 'n', 2: 'r'}.get(d)  # ridge
    if s == 'h' and y >= 8:
        return {1: 'k', 2: 'n'}.get(d)  # eaves
    if d == 1:
        return 'r'
    return None


# --- wooden floor: planks in staggered lengths -----------------------------------------------
def wood_fill(x, y):
    row = y // 4
    seam = (row * 5 + 3) % 16
    if y % 4 == 3:
        return 'n'
    if x == seam or x == (seam + 8) % 16 and row % 2:
        return 'b'
    if y % 4 == 0:
        return 't'
    return 'B' if h(x // 2, y, 13) > 30 else 'b'


def wood_border(d, s, x, y, base):
    return {0: 'K', 1: 'n'}.get(d)


# --- dungeon floor: dark uneven stones of the underground ------------------------------------
def dungeon_fill(x, y):
    ox = 3 if (y // 6) % 2 else 0
    sx, sy = (x + ox) % 8, y % 6 if y < 12 else (y - 12) % 4
    if sx == 7 or (y in (5, 11, 15)):
        return 'k'
    n = h(x, y, 14)
    if (sx == 0 or y in (0, 6, 12)) and n < 120:
        return 'G'
    return 'H' if n < 12 else 'g'


def dungeon_border(d, s, x, y, base):
    return {0: 'K', 1: 'k'}.get(d)


# --- cobblestones: rounded stones for the courtyard and the town streets ---------------------
def cobble_fill(x, y):
    row = y // 4
    ox = 2 if row % 2 else 0
    sx, sy = (x + ox) % 4, y % 4
    if sx == 3 or sy == 3:
        return 'g'
    if (sx, sy) == (0, 0):
        return 'W' if h((x + ox) // 4, row, 15) % 5 == 0 else 'w'
    return 'w' if (sx + sy) == 1 else ('G' if h((x + ox) // 4, row, 16) % 3 else 'M')


def cobble_border(d, s, x, y, base):
    n = h(x, y, 17)
    if d == 0:
        return '.' if n < 140 else 'g'
    if d == 1:
        return 'g' if n < 120 else None
    return None


# --- plain tiles -----------------------------------------------------------------------------
def stairs(down):
    def f(x, y):
        step = y // 4
        if x in (0, 15):
            return 'K'
        if x in (1, 14):
            return 'g'
        shade = ['w', 'G', 'g', 'k'] if down else ['k', 'g', 'G', 'w']
        if y % 4 == 0:
            return 'W' if not down and step == 3 else ('K' if down and step == 0 else shade[step])
        return shade[step] if y % 4 != 3 else 'K'
    return f


def bars(x, y):
    if y in (0, 15):
        return 'K'
    if y in (1, 14):
        return 'm' if y == 1 else 'M'
    c = x % 4
    if c == 1:
        return 'K'
    if c == 2:
        return 'M' if y % 6 else 'i'
    if c == 3:
        return 'm'
    return '.'


def bars_side(x, y):
    """A run of bars seen end-on: the post of each bar, with its rivet, down the middle."""
    if 6 <= x <= 9:
        if x == 6 or x == 9:
            return 'K'
        if y % 8 == 3:
            return 'i'
        return 'M' if x == 7 else 'm'
    if x in (5, 10) and y % 8 in (2, 3, 4):
        return 'K'
    return '.'


def castle_window(x, y):
    b = brick_fill(x, y)
    if 4 <= x <= 11 and 2 <= y <= 13:
        inside = 4 < x < 11 and 3 < y < 13 and not (y == 4 and x in (5, 10))
        if y == 2 and x in (4, 5, 10, 11):
            return b
        if not inside:
            return 'K'
        if x == 5 or y == 12:
            return 'h'
        return 'v' if (x + y) % 5 else 'H'
    return b


def town_window(x, y):
    b = house_fill(x, y)
    if 3 <= x <= 12 and 2 <= y <= 12:
        if x in (3, 12):
            return 'e' if 3 <= y <= 11 else 'K'  # shutters
        if x in (4, 11) or y in (2, 12):
            return 'n'
        if x == 8 or y == 7:
            return 'b'
        return 'Y' if (x + y) % 7 == 0 else 'O'
    return b


def void(x, y):
    return 'K'


def pillar(x, y):
    if x in (2, 13):
        return 'K'
    if 2 < x < 13:
        if x in (3, 4):
            return 'w'
        if x in (11, 12):
            return 'g'
        return 'G' if x % 3 else 'w'
    return '.'


def pillar_top(x, y):
    if y < 3 or (y == 3 and 0 < x < 15):
        return 'K' if y == 0 or x in (0, 15) else ('w' if y == 1 else 'G')
    if y == 4:
        return 'K' if 1 <= x <= 14 else '.'
    if y == 5:
        return 'g' if 2 <= x <= 13 else '.'
    return pillar(x, y) if x not in (0, 1, 14, 15) else '.'


def sign_grass(x, y):
    g = grass_fill(x, y)
    if 7 <= x <= 8 and 8 <= y <= 14:
        return 'n' if x == 8 else 'b'
    if 2 <= x <= 13 and 2 <= y <= 8:
        if x in (2, 13) or y in (2, 8):
            return 'n'
        if y in (4, 6) and 4 <= x <= 11:
            return 'b'
        return 'B'
    if y == 15 and 6 <= x <= 9:
        return 'e'
    return g


TERRAINS = {
    'castle_floor': lambda: write('castle_floor', [('castle_floor', block(floor_fill, floor_border, 0)),
                                                   ('castle_floor_cracked', tile(floor_cracked))],
                                  'Castle floor: grey flagstones (A2 ground).'),
    'carpet': lambda: write('carpet', [('carpet', block(carpet_fill, carpet_border, 0))], 'Red carpet with a gold trim (A2 ground).'),
    'grass': lambda: write('grass', [('grass', block(grass_fill, grass_border, 1)),
                                     ('grass_flowers_a', tile(flowers(['Y', 'P', 'W'], 11))),
                                     ('grass_flowers_b', tile(flowers(['W', 'p', 'Y'], 12)))],
                           'Grass with tufts and a ragged edge (A2 ground); two flowered variants.'),
    'path': lambda: write('path', [('path', block(path_fill, path_border, 1))], 'Packed earth path (A2 ground).'),
    'water': lambda: write('water', [('water_%d' % k, block(water_fill(k), water_border(k), 0)) for k in range(3)],
                           'Still water with moving glints, three frames (A1 water).'),
    'waterfall': lambda: write('waterfall', [('waterfall_%d' % k, block(fall_fill(k), fall_border, 0)) for k in range(3)],
                               'Falling water with rocky sides, three frames (A1 waterfall).'),
    'wall_top': lambda: write('wall_top', [('wall_top', block(top_fill, top_border, 0))], 'Top face of the castle walls (A4 wall top).'),
    'castle_wall': lambda: write('castle_wall', [('castle_wall', block(brick_fill, wall_border, 0)),
                                                 ('castle_window', tile(castle_window))],
                                 'Castle wall face: stone bricks (A3 building); a window for the decoration layer.'),
    'town_wall': lambda: write('town_wall', [('town_wall', block(house_fill, house_border, 0)),
                                             ('town_window', tile(town_window))],
                               'Town house wall: plaster between timbers (A3 building); a shuttered window.'),
    'roof': lambda: write('roof', [('roof', block(roof_fill, roof_border, 0))], 'Red tiled roof (A3 building).'),
    'wood_floor': lambda: write('wood_floor', [('wood_floor', block(wood_fill, wood_border, 0))], 'Wooden floor of planks (A2 ground).'),
    'dungeon_floor': lambda: write('dungeon_floor', [('dungeon_floor', block(dungeon_fill, dungeon_border, 0))],
                                   'Dark uneven stones of the underground (A2 ground).'),
    'cobblestone': lambda: write('cobblestone', [('cobblestone', block(cobble_fill, cobble_border, 1))],
                                 'Cobblestones for the courtyard and the streets (A2 ground).'),
    'props': lambda: write('fixtures', [('stairs_down', tile(stairs(True))), ('stairs_up', tile(stairs(False))),
                                        ('jail_bars', tile(bars)), ('jail_bars_side', tile(bars_side)), ('void', tile(void)),
                                        ('pillar_top', tile(pillar_top)), ('pillar', tile(pillar)),
                                        ('sign', tile(sign_grass))],
                           'Plain tiles: stairs, jail bars, the dark outside, a pillar, a sign on grass.'),
}

if __name__ == '__main__':
    for name in (sys.argv[1:] or TERRAINS):
        TERRAINS[name]()
