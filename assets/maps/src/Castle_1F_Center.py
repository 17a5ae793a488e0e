#!/usr/bin/env python3
"""Writes assets/maps/Castle_1F_Center.tmj: the castle's ground-floor centre hall with the
second-floor gallery above it (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_1F_Center.py

The layout below is one character per tile, top row first (world y 16..17), left column first
(world x -13..-12). World (0, 0) is the tile corner 13 columns from the left and 17 rows from the
top. Lower floor: the hall (y -5..4) with the great door south, the side roads east and west and
the passage north to the throne room; beyond the great gate, the castle's front and a strip of the
courtyard (y -14..-7), seen but not walked (the gate's way takes the player out first). Upper floor: the gallery (y 6..14) reached by the two
staircases, with the big doors north, the side roads east and west and the stair up.
"""
from roomgen import CARPET, CASTLE_LEGEND, DARK, FLOOR, PILLAR, PILLAR_TOP, WALL_FACE, Room
import courtyard_layout as court

# Legend
#   #  wall top (solid)        =  castle wall face (solid)     X  the dark outside (solid)
#   .  castle floor            c  carpet on castle floor       ^  stairs up (on castle floor)
#   D  wall face behind a big door (the door is an object)     W  wall face with a window
#   P  pillar shaft (solid, its top is drawn over the tile above)
#   o  open arch (floor, dark beyond drawn over it)            v  carpet under the arch
#   ,  the courtyard's cobblestones                            g  grass on the cobblestones
LAYOUT = [
    "X###########################X",  # y 16
    "X#==W===DD=W=^^^=W=DD===W==#X",  # y 15  big doors to the second-floor rooms, the stair up
    "X#======DD===^^^===DD======#X",  # y 14
    "X#..ccccccccccccccccccccc..#X",  # y 13  the gallery
    "X#..ccccccccccccccccccccc..#X",  # y 12
    "X#..........#####..........#X",  # y 11
    "X#..........#ooo#..........#X",  # y 10  the arch of the throne passage
    "X#..........#vvv#..........#X",  # y 9
    "X#..........#ccc#..........#X",  # y 8
    "............#ccc#............",  # y 7   the gallery's side roads
    "............#ccc#............",  # y 6
    "X#======^^^==ccc==^^^======#X",  # y 5   the gallery's edge with its two staircases
    "X#======^^^==ccc==^^^======#X",  # y 4
    "X#...........ccc...........#X",  # y 3   the hall
    "X#...........ccc...........#X",  # y 2
    "X#....P....P.ccc.P....P....#X",  # y 1
    "X#...........ccc...........#X",  # y 0
    "ccccccccccccccccccccccccccccc",  # y -1  the hall's side roads
    "ccccccccccccccccccccccccccccc",  # y -2
    "X#...........ccc...........#X",  # y -3
    "X#....P....P.ccc.P....P....#X",  # y -4
    "X#...........ccc...........#X",  # y -5
    "X############ccc############X",  # y -6  the great gate to the courtyard
    "=============ccc=============",  # y -7  the castle's front, outside the gate
    "===W=====W===ccc===W=====W===",  # y -8
    "=============ccc=============",  # y -9
    "gggg,,,,,,,,,,,,,,,,,,,,,gggg",  # y -10 the courtyard
    "ggg,,,,,,,,,,,,,,,,,,,,,,,ggg",  # y -11
    "gg,,,,,,gggg,,,,,,,gggg,,,,gg",  # y -12
    ",,,,,,,,gggg,,,,,,,gggg,,,,,,",  # y -13
    ",,,,,,,,gggg,,,,,,,gggg,,,,,,",  # y -14
]

# The castle's legend, with the hall's own D, P, o and v (see the legend above).
LEGEND = {
    **CASTLE_LEGEND,
    "D": {"Floor": FLOOR, "Walls": WALL_FACE},
    "P": {"Floor": FLOOR, "Walls": PILLAR, "Above": (PILLAR_TOP, -1)},
    "o": {"Walls": DARK},
    "v": {"Floor": FLOOR, "Ground": CARPET},
    ",": {"Floor": court.COBBLES},
    "g": {"Floor": court.COBBLES, "Ground": court.GRASS},
}
room = Room("Castle_1F_Center", LAYOUT, origin=(13, 17), legend=LEGEND, music="Castle")

# People: name, sprite, feet, facing, status, search handler (None: nobody talks to them).
PEOPLE = [
    ("_daijin", "Minister", (4.5, 3.25), "LEFT", "IDLE", None),
    ("_soldier_A", "Soldier", (-0.5, -3.5), "DOWN", "IDLE", "兵士_Aと話す"),
    ("_soldier_B", "Soldier", (3.5, -3.5), "DOWN", "IDLE", "兵士_Bと話す"),
    ("_soldier_C", "Soldier", (0.5, 6.5), "DOWN", "IDLE", "兵士_Cと話す"),
    ("_soldier_D", "Soldier", (2.5, 6.5), "DOWN", "IDLE", "兵士_Dと話す"),
    ("_soldier_E", "Soldier", (-6.5, 3.25), "DOWN", "IDLE", "兵士_Eと話す"),
    ("_soldier_F", "Soldier", (1.5, -11.5), "UP", "IDLE", None),  # the messenger, out in the courtyard
    # The adventurers stand a step and a half apart, so no one's balloon covers another's face.
    ("_rivalHero", "RivalHero", (5.5, -1), "RIGHT", "IDLE", "ライバル勇者と話す"),
    ("_rivalFighter", "RivalFighter", (7, -0.25), "LEFT", "IDLE", "ライバル戦士と話す"),
    ("_rivalWitch", "RivalWitch", (8.5, -1.5), "LEFT", "IDLE", "ライバル魔法使いと話す"),
    ("_chicken", "Chicken", (-7, -1), "LEFT", "WALK", "ニワトリと会話"),
]

# Walk-in passages: name, area, target scene, arrival, facing, sound, and what they say while the
# room behind is not in the game yet (None: the shared line).
PASSAGES = [
    ("_frontGate", (0, -7, 3, -6.25), "COURTYARD", "COURTYARD_1F_BIG_DOOR", "DOWN", "", None),
    ("_backRoad", (0, 9, 3, 9.75), "CASTLE_1F_KINGS_THRONE", "CASTLE_1F_KINGS_THRONE_ENTRANCE", "UP", "", None),
    ("_rightRoad", (14.5, -2, 16, 0), "CASTLE_1F_RIGHT", "CASTLE_1F_RIGHT_LEFT_ROAD", "RIGHT", "", None),
    ("_leftRoad", (-13, -2, -11.5, 0), "CASTLE_1F_LEFT", "CASTLE_1F_LEFT_RIGHT_ROAD", "LEFT", "", None),
    ("_rightRoad2F", (14.5, 6, 16, 8), "CASTLE_2F_RIGHT_PASSAGE", "CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD", "RIGHT", "", None),
    ("_leftRoad2F", (-13, 6, -11.5, 8), "CASTLE_2F_CHURCH", "CASTLE_2F_CHURCH_RIGHT_ROAD", "LEFT", "", None),
    ("_backStair2F", (0, 14.5, 3, 16), "CASTLE_3F_CENTER_PASSAGE", "CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR", "UP", "system_stair",
     "上の階へ続く階段だ。この先はまだ進めない。"),
]

# Big doors: name, door area, target scene, arrival, facing, the room's handler (None: the door
# opens by itself).
DOORS = [
    ("_bigDoorRight2F", (6, 14, 8, 16), "CASTLE_2F_DAIJINS_ROOM", "CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE", "UP", None),
    ("_bigDoorLeft2F", (-5, 14, -3, 16), "CASTLE_2F_REFERENCE_ROOM", "CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE", "UP", "大扉2F左を開ける"),
]

TORCHES = [(-9.5, 4), (-0.5, 4), (3.5, 4), (12.5, 4), (-6.5, 14), (-0.5, 14), (3.5, 14), (9.5, 14)]
POTS = [(-10.5, 3.1), (13.5, 3.1), (-10.5, -5), (13.5, -5), (-10.5, 13.1), (13.5, 13.1), (-10.5, 10.1), (13.5, 10.1)]


for name, sprite, (x, y), d, st, handler in PEOPLE:
    room.character(name, sprite, x, y, d, st)
    if handler:
        room.spot(handler.replace("と話す", "").replace("と会話", ""), handler, x - 0.5, y, emotion="Talk", person=name)
for name, (x0, y0, x1, y1), scene, pos, d, se, closed in PASSAGES:
    extra = {"ClosedLine": closed} if closed else {}
    room.way(name, x0, y0, x1 - x0, y1 - y0, to=scene, at=pos, facing=d, SeBeforeTransition=se, SeAfterTransition="",
             IsFadeOutBgm=False, **extra)
for name, (x0, y0, x1, y1), scene, pos, d, handler in DOORS:
    extra = {"Handlers": handler} if handler else {}
    room.door(name, x0, y0, x1 - x0, y1 - y0, to=scene, at=pos, facing=d, sprite="DoorBig",
              SeBeforeTransition="system_open_door", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False,
              **extra)
for i, (x, y) in enumerate(TORCHES):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate(POTS):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
# Torches either side of the gate outside; nobody walks out past the gate's way.
room.prop("_gateTorch_0", "Torch", -0.5, -8, "Lit")
room.prop("_gateTorch_1", "Torch", 3.5, -8, "Lit")
room.collider("_gateOutside", 0, -7.6, 3, 0.6)
room.camera_point("_monsterEventCameraPosition", 3.5, 0.5)
room.write()
