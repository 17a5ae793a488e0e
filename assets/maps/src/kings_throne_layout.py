"""The throne room's layout, shared by the scenes that show it: the opening ("Opening_KingsThrone")
and the throne room of the praise and free play ("Castle_1F_KingsThrone"). See assets/maps/WORLD.md.

One character per tile, top row first (world y 7), left column first (world x -7); world (0, 0) is
the tile corner 7 columns from the left and 8 rows from the top.

A hall of state north of the centre hall: the way in from the hall's throne passage at the south
(x -1..2, y -7), a red carpet up to the dais (x -2..4, y 1..4) where the throne stands against the
north wall, and four pillars.
"""

ORIGIN_X, ORIGIN_Y = 7, 8

# Legend
#   #  wall top (solid)     =  castle wall face (solid)     w  wall face with a window
#   .  castle floor         r  carpet (on castle floor)     P  pillar shaft (solid)
LAYOUT = [
    "################",  # y 7
    "#==============#",  # y 6
    "#==w========w==#",  # y 5
    "#==============#",  # y 4
    "#....rrrrrr....#",  # y 3
    "#....rrrrrr....#",  # y 2
    "#.P..rrrrrr..P.#",  # y 1
    "#.P....rr....P.#",  # y 0
    "#......rr......#",  # y -1
    "#......rr......#",  # y -2
    "#.P....rr....P.#",  # y -3
    "#.P....rr....P.#",  # y -4
    "#......rr......#",  # y -5
    "#......rr......#",  # y -6
    "######.rr#######",  # y -7
]
WIDTH, HEIGHT = len(LAYOUT[0]), len(LAYOUT)
assert all(len(r) == WIDTH for r in LAYOUT), [len(r) for r in LAYOUT]

THRONE = (0.5, 2.75)                       # the throne's foot; its back leans on the north wall
THRONE_COLLIDER = (-0.5, 2.75, 2.0, 1.25)  # x, y, w, h
WAY_OUT = (-1.0, -7.0, 3.0, 0.75)          # the walk-in way back to the hall (x, y, w, h)

# The tiles each character stands for (layer -> terrain tile id, assets/maps/README.md).
CASTLE_FLOOR, CARPET, WALL_TOP, WALL_FACE, PILLAR, CASTLE_WINDOW = 0, 2, 8, 10, 101, 103
LEGEND = {
    "#": {"Walls": WALL_TOP},
    "=": {"Walls": WALL_FACE},
    "w": {"Walls": WALL_FACE, "Decoration": CASTLE_WINDOW},
    ".": {"Floor": CASTLE_FLOOR},
    "r": {"Floor": CASTLE_FLOOR, "Ground": CARPET},
    "P": {"Walls": PILLAR},
}
TORCHES = [(-3.5, 4.6), (4.5, 4.6), (-5.5, -1.4), (6.5, -1.4)]  # on the north wall and two pillars
