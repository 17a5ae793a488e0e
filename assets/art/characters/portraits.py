#!/usr/bin/env python3
"""Draws the say dialog's portraits: each speaking person's bust from the front, 48x48, with the
faces their lines need. Writes portraits.spr beside this file (run it after changing a face):

    python3 assets/art/characters/portraits.py

A portrait is built from a few parts on one grid: the shoulders and clothes, the neck, the face
with its eyes, brows and mouth (which make the expression), then hair, beard and headgear. An ink
outline goes round the whole figure at the end, as on the map sprites. Light comes from the upper
left, so the right-hand side of every part takes the part's shade colour.
"""
import math
import os

W = H = 48
CX = 23.5          # the face's axis (between columns 23 and 24)
FACE_CY, FACE_RX, FACE_RY = 21.0, 10.5, 12.0
EXPRESSIONS = ("default", "happy", "angry", "surprised", "sad")


class Canvas:
    def __init__(self):
        self.px = [["." for _ in range(W)] for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < W and 0 <= y < H else "."

    def fill(self, inside, light, shade=None, band=3, under=False):
        """Paints every pixel where inside(x, y); the last `band` pixels on the right of each row
        of the shape take the shade colour."""
        for y in range(H):
            xs = [x for x in range(W) if inside(x + 0.5, y + 0.5)]
            if not xs:
                continue
            right = max(xs)
            for x in xs:
                if under and self.px[y][x] != ".":
                    continue
                self.put(x, y, shade if shade and x > right - band else light)

    def outline(self, ink="K"):
        solid = [[self.px[y][x] != "." for x in range(W)] for y in range(H)]
        for y in range(H):
            for x in range(W):
                if solid[y][x]:
                    continue
                if any(0 <= x + dx < W and 0 <= y + dy < H and solid[y + dy][x + dx]
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    self.px[y][x] = ink

    def rows(self):
        return ["".join(r) for r in self.px]


def face_shape(x, y, rx=FACE_RX, ry=FACE_RY):
    dy = (y - FACE_CY) / ry
    if abs(dy) > 1:
        return False
    width = rx * math.sqrt(1 - dy * dy)
    if dy > 0:
        width *= 1 - 0.30 * dy * dy  # the jaw narrows to the chin
    return abs(x - CX) <= width


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def mirror(x):
    return int(round(2 * CX - x))


# ------------------------------------------------------------------------------ bodies

def body(cv, p):
    main, dark, trim = p["cloth"]
    def shoulders(x, y):
        if y < 36:
            return False
        half = 13 + (y - 36) * 1.4
        if y < 39:  # rounded shoulder tops
            half -= (39 - y) * 1.2
        return abs(x - CX) <= min(half, 22.5)
    kind = p.get("body", "tunic")
    if kind == "bare":
        skin, shade = p["skin"]
        cv.fill(shoulders, skin, shade, band=5)
        for x in (18, 19, 20, 27, 28, 29):   # the line under the chest
            cv.put(x, 43, shade)
        for y in (41, 42, 44, 45, 46, 47):   # the breastbone
            cv.put(24, y, shade)
        if p.get("strong"):
            for x, y in ((15, 39), (16, 40), (32, 39), (31, 40), (22, 46), (26, 46), (22, 47), (26, 47)):
                cv.put(x, y, shade)
        return
    cv.fill(shoulders, main, dark, band=5)
    if kind == "armour":
        steel, steel_dark, steel_light = "M", "m", "i"
        for side in (-1, 1):  # pauldrons
            cx = CX + side * 15
            cv.fill(ellipse(cx, 40.5, 6.5, 4.5), steel, steel_dark, band=3)
            for k in range(-4, 3):
                cv.put(int(cx + k), 38, steel_light)
        cv.fill(lambda x, y: y >= 40 and abs(x - CX) <= 7 - max(0, y - 44) * 0.2, steel, steel_dark, band=3)
        for y in range(41, 48):
            cv.put(21, y, steel_light)
        for x in range(17, 31):
            cv.put(x, 40, steel_dark)
    if kind == "robe":  # an open collar over a shirt
        cv.fill(lambda x, y: y >= 37 and abs(x - CX) <= 3 + (y - 37) * 0.3, trim)
        for y in range(37, 48):
            d = 3 + int((y - 37) * 0.3)
            cv.put(int(CX - d), y, dark)
            cv.put(int(CX + d) + 1, y, dark)
    if kind == "tunic":
        cv.fill(lambda x, y: y >= 37 and y <= 38 and abs(x - CX) <= 6, trim)
    if p.get("cape"):
        cape, cape_dark = p["cape"]
        for side in (-1, 1):
            cv.fill(lambda x, y, s=side: y >= 37 and 14 <= (x - CX) * s <= 23 and (x - CX) * s <= 14 + (y - 37) * 1.6,
                    cape, cape_dark, band=2)
        for x, y in ((18, 38), (29, 38)):
            cv.put(x, y, "A")
            cv.put(x + 1, y, "a")
    if p.get("ermine"):
        cv.fill(lambda x, y: 36 <= y <= 39 and abs(x - CX) <= 15 - (39 - y), "W", "w", band=2)
        for x in range(12, 36, 4):
            cv.put(x, 38, "K")
    if p.get("apron"):
        a, ad = p["apron"]
        cv.fill(lambda x, y: y >= 41 and abs(x - CX) <= 8, a, ad, band=2)
        for y in range(36, 41):
            cv.put(16, y, a)
            cv.put(31, y, a)


def neck(cv, p):
    skin, shade = p["skin"]
    cv.fill(lambda x, y: 29 <= y <= 37 and abs(x - CX) <= 4.5, skin, shade, band=2)
    for x in range(19, 29):
        cv.put(x, 33, shade)  # the chin's shadow


# ------------------------------------------------------------------------------ faces

def face(cv, p, expr):
    skin, shade = p["skin"]
    cv.fill(face_shape, skin, shade, band=2)
    for side in (-1, 1):  # ears
        ex = CX + side * 11.2
        cv.fill(ellipse(ex, 23, 1.8, 3.0), skin if side < 0 else shade, under=True)
    eyes(cv, p, expr)
    nose_mouth(cv, p, expr)
    if p.get("cheeks") and expr in ("default", "happy"):
        for x in (15, 16, 31, 32):
            cv.put(x, 27, "P")


def eyes(cv, p, expr):
    iris = p.get("eyes", "n")
    brow = p.get("brow", "n")
    old = p.get("old")
    for side in (-1, 1):
        x0 = 16 if side < 0 else 28      # left column of the eye (3 wide)
        def at(dx, y, c):  # dx counted from the nose outwards mirrors between the eyes
            x = x0 + (dx if side > 0 else 3 - 1 - dx)
            cv.put(x, y, c)
        if expr == "happy":  # closed, smiling eyes: an arch
            at(0, 23, "K"); at(1, 22, "K"); at(2, 23, "K")
        elif p.get("closed"):
            for dx in range(3):
                at(dx, 23, "K")
        else:
            top = 20 if expr == "surprised" else 21
            for y in range(top, 25):
                for dx in range(3):
                    at(dx, y, "W")
            for y in range(top + 1, 25):
                at(1, y, iris)
                at(0 if side > 0 else 2, y, iris)
            at(1, top + 2, "K")
            at(0 if side > 0 else 2, top + 1 if expr != "surprised" else top + 2, "W")  # the eye's gleam
            for dx in range(3):
                at(dx, top - 1 if expr != "angry" else top, "K")  # the upper lid
            if expr == "surprised":
                for dx in range(3):
                    at(dx, top - 1, "K")
        # brows: raised when surprised, pulled down at the nose when angry, up at the nose when sad
        by = 16 if expr == "surprised" else 18
        for dx in range(-1, 4):
            y = by
            if expr == "angry":
                y = by + (1 if dx <= 0 else 0) - (1 if dx >= 3 else 0)
            if expr == "sad":
                y = by - (1 if dx <= 0 else 0) + (1 if dx >= 3 else 0)
            at(dx, y, brow)
        if old:  # lines under the eyes
            at(2, 26, p["skin"][1])
            at(1, 26, p["skin"][1])


def nose_mouth(cv, p, expr):
    skin, shade = p["skin"]
    cv.put(24, 25, shade)
    cv.put(24, 26, shade)
    cv.put(23, 27, shade)
    lip = "r" if not p.get("beard") else "K"
    if expr == "happy":
        for x in range(21, 27):
            cv.put(x, 29, "K")
        for x in range(22, 26):
            cv.put(x, 30, "R")
        cv.put(20, 28, "K"); cv.put(27, 28, "K")
    elif expr == "surprised":
        for x in (22, 23, 24, 25):
            cv.put(x, 29, "K"); cv.put(x, 31, "K")
        for x in (23, 24):
            cv.put(x, 30, "r")
        cv.put(21, 30, "K"); cv.put(26, 30, "K")
    elif expr == "angry":
        for x in range(21, 27):
            cv.put(x, 30, "K")
        for x in range(22, 26):
            cv.put(x, 29, "W")
    elif expr == "sad":
        for x in range(22, 26):
            cv.put(x, 29, "K")
        cv.put(21, 30, "K"); cv.put(26, 30, "K")
    else:
        for x in range(22, 26):
            cv.put(x, 29, lip if lip == "K" else "d")
        cv.put(26, 28, "d" if lip != "K" else "K")


# ------------------------------------------------------------------------------ hair and headgear

def hair(cv, p):
    style = p.get("hair")
    if not style:
        return
    c, dark = p["hair_colour"]
    cap = ellipse(CX, 18.5, 12.5, 12.0)
    if style == "short":
        def inside(x, y):
            if not cap(x, y):
                return False
            fringe = 15 + 2.5 * abs(math.sin((x - CX) * 0.75))  # ragged bangs
            side = abs(x - CX) > 9.5 and y < 25
            return y < fringe or side
        cv.fill(inside, c, dark, band=3)
    elif style == "spiky":
        # five spikes standing up from a close crop, each shaded on its own right flank
        for tip_x, tip_y, half in ((14.5, 6, 3.5), (19, 2, 3.8), (24, 1, 4), (29, 3, 3.8), (33.5, 7, 3.5)):
            def spike(x, y, tx=tip_x, ty=tip_y, hw=half):
                return ty <= y <= 14 and abs(x - tx) <= hw * (y - ty) / (14 - ty) + 0.5
            cv.fill(spike, c, dark, band=1)
        def crop(x, y):
            return cap(x, y) and (y < 14.5 + 1.5 * abs(math.sin((x - CX) * 0.9)) or (abs(x - CX) > 10 and y < 21))
        cv.fill(crop, c, dark, band=2)
    elif style == "long":
        def inside(x, y):
            if cap(x, y) and (y < 14 + 1.5 * abs(math.sin((x - CX) * 0.5)) or abs(x - CX) > 9.5):
                return True
            return 18 <= y <= 42 and 9.5 < abs(x - CX) <= 13.5 - max(0, y - 38) * 0.6
        cv.fill(inside, c, dark, band=3)
    elif style == "bald":  # hair at the sides only, above the ears
        def inside(x, y):
            return ellipse(CX, 19, 11.8, 10)(x, y) and 16 <= y <= 23 and abs(x - CX) > 9.6
        cv.fill(inside, c, dark, band=2)
    elif style == "bun":
        def inside(x, y):
            return (cap(x, y) and (y < 14 + abs(math.sin((x - CX) * 0.4)) or (abs(x - CX) > 10 and y < 24))) \
                or ellipse(CX, 6, 5, 4)(x, y)
        cv.fill(inside, c, dark, band=3)


def beard(cv, p):
    if not p.get("beard"):
        return
    c, dark = p["beard"]
    def inside(x, y):
        if y < 26:
            return False
        if 27.5 <= y <= 31.5 and abs(x - CX) <= 3.5 and y >= 28.5:  # the mouth shows through
            return False
        r = 10.8 - max(0, y - 33) * 1.3
        return abs(x - CX) <= r and y <= 39 + (2 if p.get("long_beard") else 0) and (y >= 27 or abs(x - CX) <= 5)
    cv.fill(inside, c, dark, band=3)
    for x in range(21, 27):  # a moustache over the mouth
        cv.put(x, 27, c)
        cv.put(x, 28, dark if x > 24 else c)


def headgear(cv, p):
    g = p.get("hat")
    if g == "crown":
        cv.fill(lambda x, y: 8 <= y <= 11 and abs(x - CX) <= 10, "A", "a", band=3)
        for px in (14, 19, 24, 29, 33):
            for k in range(4):
                cv.put(px, 7 - k, "A")
                if k < 2:
                    cv.put(px + 1, 7 - k, "a")
            cv.put(px, 3, "y")
        for x in (16, 24, 31):
            cv.put(x, 9, "R")
            cv.put(x, 10, "r")
    elif g == "helmet":
        cv.fill(lambda x, y: ellipse(CX, 17, 12.5, 11)(x, y) and y <= 16, "M", "m", band=4)
        cv.fill(lambda x, y: 15 <= y <= 17 and abs(x - CX) <= 12.5, "i", "M", band=4)
        for y in range(17, 22):  # the nose guard
            cv.put(23, y, "M")
            cv.put(24, y, "m")
        for y in range(7, 15):
            cv.put(23, y, "i")
        if p.get("plume"):
            cv.fill(lambda x, y: ellipse(CX + 3, 4, 4, 3.5)(x, y) or (ellipse(CX + 7, 6, 3, 2.5)(x, y)), *p["plume"], band=2)
    elif g == "witch":
        hat, hat_dark = p.get("hat_colour", ("V", "v"))
        cv.fill(lambda x, y: 11 <= y <= 14 and abs(x - CX) <= 19 - (14 - y) * 1.5, hat, hat_dark, band=5)
        def cone(x, y):
            if y > 12 or y < 0:
                return False
            lean = (12 - y) * 0.5
            return abs(x - (CX + lean)) <= 1 + (y + 1) * 0.72
        cv.fill(cone, hat, hat_dark, band=4)
        for x in range(15, 33):
            cv.put(x, 11, "A")
        cv.put(31, 10, "y")
    elif g == "bandana":
        cloth, cloth_dark = p.get("hat_colour", ("e", "f"))
        stripe = p.get("hat_stripe", "E")
        cv.fill(lambda x, y: ellipse(CX, 18, 12.5, 11.5)(x, y) and y <= 15, cloth, cloth_dark, band=4)
        cv.fill(lambda x, y: 14 <= y <= 15 and abs(x - CX) <= 11.5, stripe, cloth, band=4)
        cv.fill(ellipse(36.5, 18, 2.5, 2), cloth, cloth_dark)  # the knot
        cv.fill(lambda x, y: 19 <= y <= 24 and 36 <= x <= 39 - (y - 19) * 0.2, cloth, cloth_dark, band=1)
    elif g == "toque":
        cv.fill(lambda x, y: ellipse(CX, 6, 11, 6.5)(x, y) or (6 <= y <= 13 and abs(x - CX) <= 9.5), "W", "w", band=3)
        for x in range(15, 33):
            cv.put(x, 12, "w")
        for x in (19, 24, 29):
            cv.put(x, 3, "w")
            cv.put(x, 4, "w")
    elif g == "cookcap":
        cv.fill(lambda x, y: ellipse(CX, 12, 10.5, 5)(x, y) and y <= 14, "W", "w", band=3)
    elif g == "frill":
        cv.fill(lambda x, y: 8 <= y <= 11 and abs(x - CX) <= 10 - (11 - y) * 0.5, "W", "w", band=2)
        for x in range(15, 33, 2):
            cv.put(x, 8, "P")
    elif g == "veil":
        cv.fill(lambda x, y: (ellipse(CX, 18, 13, 12)(x, y) and (y < 13 or abs(x - CX) > 9.8)) or
                (18 <= y <= 41 and 9.8 < abs(x - CX) <= 14), "k", "K", band=3)
        cv.fill(lambda x, y: 11 <= y <= 13 and abs(x - CX) <= 10.5, "W", "w", band=2)
    elif g == "hood":
        cv.fill(lambda x, y: (ellipse(CX, 19, 13.5, 13)(x, y) and (y < 15 or abs(x - CX) > 9.8)) or
                (20 <= y <= 38 and 9.8 < abs(x - CX) <= 14.5), *p.get("hat_colour", ("g", "k")), band=3)
    elif g == "turban":
        cv.fill(lambda x, y: ellipse(CX, 12, 12.5, 7)(x, y) and y <= 15, "W", "w", band=3)
        for x in range(13, 35):
            cv.put(x, 11 + (x % 3 == 0), "w")
        cv.put(24, 9, "R")


def mask(cv, p):
    if not p.get("mask"):
        return
    cv.fill(lambda x, y: 19 <= y <= 24 and abs(x - CX) <= 11, "K", "k", band=1)
    for side in (-1, 1):
        x0 = 16 if side < 0 else 28
        for dx in range(3):
            for y in (21, 22, 23):
                cv.put(x0 + dx, y, "W")
        cv.put(x0 + 1, 22, "K")
        cv.put(x0 + 1, 23, "K")


def glasses(cv, p):
    if not p.get("glasses"):
        return
    for x0 in (15, 27):
        for x in range(x0, x0 + 6):
            cv.put(x, 20, "a"); cv.put(x, 25, "a")
        for y in range(20, 26):
            cv.put(x0, y, "a"); cv.put(x0 + 5, y, "a")
    for x in (21, 22, 25, 26):
        cv.put(x, 21, "a")


def person(p, expr):
    cv = Canvas()
    body(cv, p)
    neck(cv, p)
    if p.get("hair") == "long":   # the hair falls behind the shoulders
        hair(cv, p)
    face(cv, p, expr)
    if p.get("hair") != "long":
        hair(cv, p)
    else:  # only the fringe over the face
        c, dark = p["hair_colour"]
        cap = ellipse(CX, 18.5, 12.5, 12.0)
        cv.fill(lambda x, y: cap(x, y) and y < 14 + 1.5 * abs(math.sin((x - CX) * 0.5)), c, dark, band=3)
    beard(cv, p)
    mask(cv, p)
    glasses(cv, p)
    headgear(cv, p)
    cv.outline()
    return cv


def chicken(expr):
    cv = Canvas()
    cv.fill(ellipse(24, 38, 16, 12), "W", "w", band=4)                   # the body
    cv.fill(lambda x, y: ellipse(20, 22, 9.5, 10)(x, y) or (26 <= y <= 34 and 13 <= x <= 28), "W", "w", band=3)
    cv.fill(ellipse(35, 38, 5, 6), "w", "G", band=2)                     # the wing
    for x, y in ((34, 35), (36, 37), (35, 40)):
        cv.put(x, y, "G")
    for k, (x, y) in enumerate(((16, 11), (19, 9), (22, 10), (25, 12))):  # the comb
        cv.fill(ellipse(x + 0.5, y + 1.5, 2.2, 2.6), "R", "r", band=1)
    cv.fill(lambda x, y: 20 <= y <= 24 and 8 <= x <= 12 - (y - 20) * 0.5 * (1 if y > 22 else 0), "O", "o", band=1)  # beak
    cv.fill(lambda x, y: 25 <= y <= 29 and 12 <= x <= 15, "R", "r", band=1)  # wattle
    if expr == "surprised":
        for y in (17, 18, 19, 20):
            cv.put(16, y, "K"); cv.put(17, y, "K")
        cv.put(16, 17, "W")
    elif expr == "angry":
        cv.put(16, 19, "K"); cv.put(17, 19, "K"); cv.put(16, 18, "K")
        for x, y in ((14, 15), (15, 16), (16, 16), (17, 17)):
            cv.put(x, y, "K")
    else:
        cv.put(16, 18, "K"); cv.put(17, 18, "K"); cv.put(16, 19, "K"); cv.put(17, 19, "K")
        cv.put(16, 18, "W")
    cv.outline()
    return cv


# ------------------------------------------------------------------------------ the cast

FAIR = ("s", "S")
TAN = ("S", "d")
CAST = {
    "Hero":        dict(hair="short", hair_colour=("B", "b"), eyes="U", brow="b", cloth=("U", "u", "W"), cape=("R", "r")),
    "NakedHero":   dict(hair="short", hair_colour=("B", "b"), eyes="U", brow="b", body="bare", cloth=("s", "S", "s")),
    "Fighter":     dict(skin=TAN, hair="spiky", hair_colour=("o", "R"), eyes="n", brow="r", body="armour", cloth=("R", "r", "M")),
    "NakedFighter": dict(skin=TAN, hair="spiky", hair_colour=("o", "R"), eyes="n", brow="r", body="bare", strong=True, cloth=("S", "d", "S")),
    "Witch":       dict(hair="long", hair_colour=("P", "j"), eyes="V", brow="j", body="robe", cloth=("V", "v", "p"), hat="witch", cheeks=True),
    "King":        dict(hair="bald", hair_colour=("W", "w"), beard=("W", "w"), long_beard=True, old=True, brow="w", body="robe", cloth=("R", "r", "A"), ermine=True, hat="crown"),
    "Minister":    dict(hair="bald", hair_colour=("G", "g"), beard=("G", "g"), old=True, brow="g", eyes="k", body="robe", cloth=("V", "v", "A")),
    "SoldierLeader": dict(skin=FAIR, beard=("b", "n"), brow="n", body="armour", cloth=("U", "u", "M"), cape=("U", "u"), hat="helmet", plume=("R", "r")),
    "Soldier":     dict(brow="b", body="tunic", cloth=("U", "u", "M"), hat="helmet"),
    "Jailer":      dict(skin=TAN, hair="bald", hair_colour=("n", "K"), beard=("k", "K"), brow="K", body="tunic", cloth=("r", "K", "M")),
    "Thief":       dict(brow="n", body="tunic", cloth=("e", "f", "n"), hat="bandana", mask=True),
    "Chef":        dict(skin=FAIR, beard=("n", "K"), brow="n", body="robe", cloth=("W", "w", "R"), hat="toque"),
    "Cook":        dict(hair="short", hair_colour=("t", "B"), brow="B", body="tunic", cloth=("W", "w", "R"), apron=("W", "w"), hat="cookcap", cheeks=True),
    "Smith":       dict(skin=TAN, hair="bald", hair_colour=("K", "k"), beard=("k", "n"), brow="K", body="bare", strong=True, cloth=("S", "d", "S"), apron=("b", "n")),
    "Maid":        dict(hair="bun", hair_colour=("t", "B"), brow="B", body="tunic", cloth=("k", "K", "W"), apron=("W", "w"), hat="frill", cheeks=True),
    "Scholar":     dict(hair="short", hair_colour=("w", "G"), brow="G", old=True, body="robe", cloth=("e", "f", "t"), glasses=True),
    "Priest":      dict(hair="bald", hair_colour=("b", "n"), brow="b", old=True, body="robe", cloth=("W", "w", "A"), closed=True),
    "Sister":      dict(brow="b", body="robe", cloth=("k", "K", "W"), hat="veil", cheeks=True),
    "OldMan":      dict(hair="bald", hair_colour=("W", "w"), beard=("W", "w"), long_beard=True, old=True, brow="w", body="robe", cloth=("B", "b", "t")),
    "OldWoman":    dict(hair="bun", hair_colour=("w", "G"), brow="G", old=True, body="robe", cloth=("p", "V", "W")),
    "MysteriousMan": dict(brow="K", eyes="V", body="robe", cloth=("g", "k", "V"), hat="hood"),
    "YoungMan":    dict(hair="short", hair_colour=("n", "K"), brow="K", body="tunic", cloth=("E", "e", "W")),
    "YoungWoman":  dict(hair="long", hair_colour=("O", "o"), brow="o", eyes="e", body="tunic", cloth=("P", "j", "W"), cheeks=True),
    "Lady":        dict(hair="bun", hair_colour=("b", "n"), brow="n", body="robe", cloth=("o", "r", "O"), cheeks=True),
    "Townsman":    dict(brow="b", body="tunic", cloth=("R", "r", "t"), hat="bandana", hat_colour=("U", "u"), hat_stripe="c"),
    "Townswoman":  dict(hair="bun", hair_colour=("y", "O"), brow="O", body="tunic", cloth=("E", "e", "W"), cheeks=True),
    "RivalHero":   dict(hair="short", hair_colour=("y", "O"), brow="O", eyes="e", body="tunic", cloth=("V", "v", "W"), cape=("E", "e")),
    "RivalFighter": dict(skin=TAN, hair="bald", hair_colour=("n", "K"), beard=("n", "K"), brow="K", body="armour", cloth=("E", "e", "A")),
    "RivalWitch":  dict(hair="long", hair_colour=("c", "U"), brow="U", eyes="U", body="robe", cloth=("R", "r", "A"), hat="witch", hat_colour=("r", "K")),
    "Goblin":      dict(skin=("E", "e"), hair="spiky", hair_colour=("k", "K"), brow="K", eyes="y", body="tunic", cloth=("b", "n", "n")),
    "ShadyMan":    dict(brow="n", body="robe", cloth=("g", "k", "b"), hat="hood", hat_colour=("b", "n")),
    "ScholarElder": dict(hair="bald", hair_colour=("w", "G"), beard=("W", "w"), old=True, brow="w", body="robe", cloth=("e", "f", "A"), glasses=True),
    "ScholarYoung": dict(hair="short", hair_colour=("b", "n"), brow="n", body="tunic", cloth=("E", "e", "t")),
    "Merchant":    dict(skin=TAN, beard=("n", "K"), brow="n", body="robe", cloth=("O", "o", "W"), hat="turban"),
}
# What each person's lines need; everyone has the default.
FACES = {
    "Hero": EXPRESSIONS, "NakedHero": EXPRESSIONS, "Fighter": EXPRESSIONS, "NakedFighter": EXPRESSIONS,
    "Witch": EXPRESSIONS, "King": EXPRESSIONS, "Minister": EXPRESSIONS, "SoldierLeader": ("default", "angry", "surprised"),
    "Soldier": ("default", "surprised"), "Jailer": ("default", "surprised"), "Thief": ("default", "happy"),
    "Chef": ("default", "happy", "sad"), "Cook": ("default", "happy"), "Smith": ("default", "happy"),
    "Maid": ("default", "happy", "sad"), "Chicken": ("default", "angry", "surprised"),
}


def frame_name(name, expr):
    return f"portrait/{name}" + ("" if expr == "default" else f"_{expr}")


def main():
    out = ["# The say dialog's portraits, 48x48: written by portraits.py beside this file (edit that, not this).", ""]
    names = list(CAST) + ["Chicken"]
    for name in names:
        for expr in FACES.get(name, ("default",)):
            if name == "Chicken":
                cv = chicken(expr)
            else:
                p = dict(skin=FAIR)
                p.update(CAST[name])
                cv = person(p, expr)
            out.append(f"frame {frame_name(name, expr)} pivot 0 0")
            out.extend(cv.rows())
            out.append("end")
            out.append("")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "portraits.spr")
    with open(path, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
