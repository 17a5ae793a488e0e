"""The town below the castle, shared by the scenes that show it: the flashback of the prologue
("Opening_Town") and the victory parade ("Ending_1"). See assets/maps/WORLD.md.

One character per tile, top row first (world y 12), left column first (world x -13); world (0, 0)
is the tile corner 13 columns from the left and 13 rows from the top.

The market street runs west to east under a row of houses (y 3..8), with the castle's outer wall
above them (y 10..12); the road in from the south (x -1..2) comes up between two more blocks of
houses. The stall stands in front of the middle house at STALL.
"""

ORIGIN_X, ORIGIN_Y = 13, 13

# Legend
#   #  wall top (solid)        =  castle wall face (solid)
#   R  roof (solid)            H  house wall (solid)        n  house wall with a window
#   c  cobblestones            t  path                      g  grass
LAYOUT = [
    "###########################",  # y 12
    "===========================",  # y 11
    "===========================",  # y 10
    "ggggggggggggggggggggggggggg",  # y 9
    "RRRRRRRccRRRRRRRRRccRRRRRRR",  # y 8
    "RRRRRRRccRRRRRRRRRccRRRRRRR",  # y 7
    "RRRRRRRccRRRRRRRRRccRRRRRRR",  # y 6
    "RRRRRRRccRRRRRRRRRccRRRRRRR",  # y 5
    "HnHHnHHccHnHHnHHnHccHnHHnHH",  # y 4
    "HHHHHHHccHHHHHHHHHccHHHHHHH",  # y 3
    "cccccccggcccccccccggccccccc",  # y 2
    "ccccccccccccccccccccccccccc",  # y 1
    "ccccccccccccccccccccccccccc",  # y 0
    "cccccccccccctttcccccccccccc",  # y -1
    "cccccccccccctttcccccccccccc",  # y -2
    "cccccccccccctttcccccccccccc",  # y -3
    "RRRRRRcccccctttccccccRRRRRR",  # y -4
    "RRRRRRcccccctttccccccRRRRRR",  # y -5
    "RRRRRRcccccctttccccccRRRRRR",  # y -6
    "RRRRRRcccccctttccccccRRRRRR",  # y -7
    "RRRRRRcccccctttccccccRRRRRR",  # y -8
    "HnHnHHcccccctttccccccHnHnHH",  # y -9
    "HHHHHHcccccctttccccccHHHHHH",  # y -10
    "cccccccccccctttcccccccccccc",  # y -11
    "ccccccgggccctttcccgggcccccc",  # y -12
    "RRRRRRgggccctttcccgggRRRRRR",  # y -13
    "RRRRRRgggccctttcccgggRRRRRR",  # y -14
    "RRRRRRgggccctttcccgggRRRRRR",  # y -15
    "RRRRRRgggccctttcccgggRRRRRR",  # y -16
    "RRRRRRgggccctttcccgggRRRRRR",  # y -17
]
WIDTH, HEIGHT = len(LAYOUT[0]), len(LAYOUT)
assert all(len(r) == WIDTH for r in LAYOUT), [len(r) for r in LAYOUT]

STALL = (0.0, 1.6)                        # the stall's foot (its picture is 3 x 2.5 tiles)
STALL_COLLIDER = (-1.5, 1.6, 3.0, 1.2)    # x, y, w, h

# The tiles each character stands for (layer -> terrain tile id, assets/maps/README.md).
COBBLES, GRASS, PATH, WALL_TOP, WALL_FACE, HOUSE_WALL, ROOF, TOWN_WINDOW = 112, 4, 6, 8, 10, 12, 14, 104
LEGEND = {
    "#": {"Walls": WALL_TOP},
    "=": {"Walls": WALL_FACE},
    "R": {"Walls": ROOF},
    "H": {"Walls": HOUSE_WALL},
    "n": {"Walls": HOUSE_WALL, "Decoration": TOWN_WINDOW},
    "c": {"Floor": COBBLES},
    "t": {"Floor": COBBLES, "Ground": PATH},
    "g": {"Floor": COBBLES, "Ground": GRASS},
}
