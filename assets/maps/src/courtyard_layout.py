"""The castle courtyard's layout, shared by the scenes that show it: the opening ("Opening_Courtyard")
and the courtyard of free play and the battle ("Courtyard"). See assets/maps/WORLD.md.

One character per tile, top row first (world y 37), left column first (world x -20); world (0, 0)
is the tile corner 20 columns from the left and 38 rows from the top.

The courtyard lies inside the castle's walls, open to the sky, with the fountain in its middle
(the fountain is a prop standing at FOUNTAIN). The castle stands round its north side in three
levels, each drawn further up the map: the ground-floor facade (y 8..10) with the great door to
the hall and the two pillars, one hiding the passage (its wall breaks); the second-floor terrace
(y 12..19) with the small doors to the church (west) and to the right passage (east); the
third-floor balcony (y 21..27) with the great door to the 3F passage, and on its west the raised
terrace (y 28..34) whose stair leads down to the church's back room. The levels are not joined
inside this map: each is reached through its own doors.
"""

ORIGIN_X, ORIGIN_Y = 20, 38

# Legend
#   #  wall top, roofs (solid)            =  castle wall face (solid)
#   w  wall face with a window            D  wall face behind a great door (the door is a prop)
#   d  wall face behind a small door      P  pillar shaft (solid)
#   c  cobblestones (the courtyard)       g  grass on the courtyard
#   .  castle floor (the terraces)        v  stairs down (on castle floor)
LAYOUT = [
    "###########################################",  # y 37
    "######=w======w=###########################",  # y 36
    "######====vvv===###########################",  # y 35
    "######..........###########################",  # y 34
    "######..........###########################",  # y 33
    "######..........###########################",  # y 32
    "######..........###########################",  # y 31
    "######..........===================########",  # y 30
    "######..........=w=DDD==w===w===w==########",  # y 29
    "######..........===DDD=============########",  # y 28
    "######.............................########",  # y 27
    "######.............................########",  # y 26
    "######.............................########",  # y 25
    "######.............................########",  # y 24
    "######.............................########",  # y 23
    "######.............................=======#",  # y 22
    "######.............................====d==#",  # y 21
    "###################################====d==#",  # y 20
    "#==================================.......#",  # y 19
    "#===d===w====w==========w====w=====.......#",  # y 18
    "#===d==============================.......#",  # y 17
    "#.........................................#",  # y 16
    "#.........................................#",  # y 15
    "#.........................................#",  # y 14
    "#.........................................#",  # y 13
    "#.........................................#",  # y 12
    "###########################################",  # y 11
    "#==========PP================PP===========#",  # y 10
    "#===w===w==PP==w===DDD====w==PP==w====w===#",  # y 9
    "#==========PP======DDD=======PP===========#",  # y 8
    "#gggggcccccPPccccccccccccccccPPcccccgggggg#",  # y 7
    "#gggggcccccPPccccccccccccccccPPcccccgggggg#",  # y 6
    "#gggggccccccccccccccccccccccccccccccgggggg#",  # y 5
    "#gggggccccccccccccccccccccccccccccccgggggg#",  # y 4
    "#gggggccccccccccccccccccccccccccccccgggggg#",  # y 3
    "#gggggccccccccccccccccccccccccccccccgggggg#",  # y 2
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y 1
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y 0
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y -1
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y -2
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y -3
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y -4
    "#cccccccccccccggggccccccggggcccccccccccccc#",  # y -5
    "#cccccccccccccggggccccccggggcccccccccccccc#",  # y -6
    "#cccccccccccccggggccccccggggcccccccccccccc#",  # y -7
    "#ccccccccccccccccccccccccccccccccccccccccc#",  # y -8
    "#ggggggcccccccccccccccccccccccccccccgggggg#",  # y -9
    "#ggggggcccccccccccccccccccccccccccccgggggg#",  # y -10
    "#ggggggcccccccccccccccccccccccccccccgggggg#",  # y -11
    "#ggggggcccccccccccccccccccccccccccccgggggg#",  # y -12
    "#ggggggcccccccccccccccccccccccccccccgggggg#",  # y -13
    "###########################################",  # y -14
]
WIDTH, HEIGHT = len(LAYOUT[0]), len(LAYOUT)
assert all(len(r) == WIDTH for r in LAYOUT), [len(r) for r in LAYOUT]

# Where things stand (world units).
FOUNTAIN = (0.5, 0.0)              # the fountain's foot (its picture is 3 x 2.5 tiles)
FOUNTAIN_COLLIDER = (-1.0, 0.0, 3.0, 1.6)   # x, y, w, h
GREAT_DOOR_1F = (0.5, 8.0)         # foot of the great door to the hall (x -1..2)
PILLAR_WALL = (-8.0, 6.0)          # foot of the pillar's wall that breaks (x -9..-7)
SMALL_DOOR_2F_LEFT = (-15.5, 17.0) # to the church
SMALL_DOOR_2F_RIGHT = (19.5, 20.0) # to the right passage
GREAT_DOOR_3F = (0.5, 28.0)        # to the 3F passage
STAIR_3F_LEFT = (-10.0, 35.0, 3.0, 1.0)  # the stair down to the church's back room (x, y, w, h)

# The tiles each character stands for (layer -> terrain tile id, assets/maps/README.md).
CASTLE_FLOOR, COBBLES, GRASS, STAIRS_DOWN, WALL_TOP, WALL_FACE, PILLAR, CASTLE_WINDOW = 0, 112, 4, 96, 8, 10, 101, 103
LEGEND = {
    "#": {"Walls": WALL_TOP},
    "=": {"Walls": WALL_FACE},
    "w": {"Walls": WALL_FACE, "Decoration": CASTLE_WINDOW},
    "D": {"Walls": WALL_FACE},
    "d": {"Walls": WALL_FACE},
    "P": {"Walls": PILLAR},
    "c": {"Floor": COBBLES},
    "g": {"Floor": COBBLES, "Ground": GRASS},
    ".": {"Floor": CASTLE_FLOOR},
    "v": {"Floor": CASTLE_FLOOR, "Ground": STAIRS_DOWN},
}
