#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_Room_1.tmj: the big underground room beyond the jail (WORLD.md).

    python3 assets/maps/src/Castle_B1_Room_1.py

The largest room of the castle, dark but for its torches. The fighter comes in from the jail on
the east (the right road, y -1..1) into the entrance hall (x 8..22, y -3..4), where the
ever-burning torch 0 hangs on the north wall and the thick stick lies on the floor. West of it the
pitch-dark passage (x -1..8) leads to the south-west cave (x -13..-1, y -4..5); from there a narrow
corridor (x -12..-8) runs north past the cobra into the torch hall (x -13..9, y 11..25), whose
north wall holds the four unlit torches and the poster. The rock in the hall's north-west corner
(x -13..-11, y 25..28) closes the stair room (x -13..-8, y 27..42) with the pickaxe and the stairs
up into the pillar. East of the hall runs the flooded channel (x 10..15, y 8..44); the bridge
(y 18..20) crosses it to the east bank (x 16..22, y 8..35), where the iron door of the power room
stands in the north wall. Drained, the channel's bed is a road: stairs lead down into it from the
east bank (x 15, y 10..12), it runs under the bridge, and its north end is the tunnel up to the
vault (x 11..14, y 44..46). The way from the jail to everything else goes through the cobra.
"""
from underground_maps import Underground, DARK, WATER, WOOD, CRACKED

LAYOUT = [
    "XX^^^XXXXXXXXXXXXXXXXXXXXcccXXXXXXXXXX",  # y 45
    "##^^^##XXXXXXXXXXXXXXXX##ccc##XXXXXXXX",  # y 44
    "#=^^^=#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 43
    "#=^^^=#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 42
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 41
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 40
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 39
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#XXXXXXXX",  # y 38
    "#.....#XXXXXXXXXXXXXXXX#~~~~~########X",  # y 37
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#======#X",  # y 36
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#======#X",  # y 35
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 34
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 33
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 32
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 31
    "#....,#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 30
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 29
    "#.....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 28
    "#.....##################~~~~~#....,.#X",  # y 27
    "#..====================#~~~~~#......#X",  # y 26
    "#..====================#~~~~~#......#X",  # y 25
    "#......................#~~~~~#......#X",  # y 24
    "#......................#~~~~~#......#X",  # y 23
    "#......................#~~~~~#......#X",  # y 22
    "#......................#~~~~~#......#X",  # y 21
    "#................,.....#~~~~~#......#X",  # y 20
    "#.......................~~~~~.......#X",  # y 19
    "#.......................~~~~~.......#X",  # y 18
    "#......................#~~~~~#......#X",  # y 17
    "#......................#~~~~~#......#X",  # y 16
    "#.........,............#~~~~~#......#X",  # y 15
    "#......................#~~~~~#..,...#X",  # y 14
    "#......................#~~~~~#......#X",  # y 13
    "#......................#~~~~~#......#X",  # y 12
    "#......................#~~~~~v......#X",  # y 11
    "##....##################~~~~~v......#X",  # y 10
    "X#....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 9
    "X#....#XXXXXXXXXXXXXXXX#~~~~~#......#X",  # y 8
    "##....########XXXXXXXXX##############X",  # y 7
    "#=....=======#XXXXXXX################X",  # y 6
    "#=....=======#XXXXXXX#==============#X",  # y 5
    "#............#XXXXXXX#==============#X",  # y 4
    "#............#########..............#X",  # y 3
    "#...,........=========..............#X",  # y 2
    "#..........,.=========...........,..#X",  # y 1
    "#.....................................",  # y 0
    "#.................,.......,...........",  # y -1
    "#.......,...........................#X",  # y -2
    "#............#########..............#X",  # y -3
    "#............#XXXXXXX################X",  # y -4
    "##############XXXXXXXXXXXXXXXXXXXXXXXX",  # y -5
]
m = Underground("Castle_B1_Room_1", LAYOUT, (14, 46), properties=DARK)

# The water over the channel's bed, and its drained look (puddles and cracks).
BED = [(x, y) for x in range(10, 15) for y in range(8, 44)]
m.layer("_beforeWater", {c: WATER for c in BED})
m.layer("_afterWater", {(x, y): CRACKED for (x, y) in BED if (3 * x + 5 * y) % 7 == 0})
# The bridge's deck from bank to bank, drawn by its own renderer (over or under the player).
m.layer("_bridge", {(x, y): WOOD for x in range(9, 16) for y in range(18, 20)})

TORCHES = {0: (14.5, 4), 1: (-8.5, 25), 2: (-3.5, 25), 3: (1.5, 25), 4: (6.5, 25)}  # x, the wall face's foot

CHARACTERS = [
    m.character("_cobra", "Cobra", -10, 8.5),  # coiled in the corridor to the torch hall
]

EVENTS = [
    m.spot("看板", "看板を調べる", 7.4, 20.2, 1.2, 1),
    m.spot("空の箱", "空の箱を調べる", -12, -4, 1, 1.1),
    m.spot("貼り紙", "貼り紙を調べる", -1, 24.8, 1, 0.8),
    m.spot("_woodStickSearchEvent", "木の棒を調べる", 18, -2, 1, 1, emotion="Question"),
    m.spot("_tsuruhashiSearchEvent", "つるはしを調べる", -11, 35.5, 1, 1, emotion="Question"),
    m.spot("_nightStoneSearchEvent", "夜光石を調べる", 14, 2.7, 1, 1, emotion="Question"),
    m.obj("_door", "DoorEvent", 17, 35, 1, 1, TargetScene="CASTLE_B1_POWER_ROOM", TargetPosition="CASTLE_B1_POWER_ROOM_ENTRANCE",
          InitialDirection="UP", Sprite="DoorIron", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False, Handlers="動力室の扉を調べる"),
    m.area("_darknessReachingEvent", "暗闇", 1, -2, 5.5, 3),
    m.area("_meetCobraReachingEvent", "コブラと出会う", -12, 5, 4, 2),
    # Down the steps into the channel's bed the bridge passes over the player; back up, under.
    m.area("_bridgeUnderTrigger", "橋の下を通れるようにする", 13.6, 10, 1.2, 2),
    m.area("_bridgeOverTrigger", "橋の上を通れるようにする", 16.2, 10, 1.2, 2),
    m.way("_rightRoad", 23.4, -1, 0.6, 2, "CASTLE_B1_JAIL", "CASTLE_B1_JAIL_LEFT_ROAD", "RIGHT"),
    m.way("_upRoad", 11, 45.4, 3, 0.6, "CASTLE_B1_ROOM_2", "CASTLE_B1_ROOM_2_ENTRANCE", "UP"),
    m.way("_leftStair", -12, 44.4, 3, 1, "CASTLE_1F_INSIDE_THE_PILLAR", "CASTLE_1F_INSIDE_THE_PILLAR_STAIR", "UP",
          SeBeforeTransition="system_stair"),
]
for n, (x, y) in TORCHES.items():
    EVENTS.append(m.spot("_woodLight_%d_SearchEvent" % n, "松明_%dを調べる" % n, x - 0.5, y - 0.2, 1, 0.8, emotion="Question"))

OBJECTS = [
    m.prop("_woodStick", "ThickStick", 18.5, -1.8),
    m.prop("_tsuruhashi", "Pickaxe", -10.5, 35.7),
    # Under torch 0: dark until its flame is put out, then glowing.
    m.prop("_nightStone", "NightStone", 14.5, 2.9, "Glow", Light=2.5, LightColor="#4a90c8", LightIntensity=0.0),
    m.prop("_waterEffect", "Water", 14.5, 4.4, "Play", Effect="Once"),
    m.prop("_wallBlock", "Wall", -13, 25, "Whole", w=2, h=3, Solid=True),
    m.prop("_poster", "Poster", -0.5, 25.3),
    m.prop("_sign", "Signpost", 7.6, 20.3, w=0.8, h=0.5, Solid=True),
    m.prop("_crate_0", "Crate", -12, -3.9, w=1, h=0.8, Solid=True),
    m.prop("_crate_1", "Crate", 21, 33.1, w=1, h=0.8, Solid=True),
    m.prop("_barrel_0", "Barrel", 20, 33.1, w=1, h=0.8, Solid=True),
    m.prop("_skeleton", "Skeleton", -5.5, 3.6),
    # The bridge: its railings while the player is on it, the banks' edges while under it.
    m.collider("_bridgeOverCollider", 10, 20, 5, 0.2),
    m.collider("_bridgeOverCollider", 10, 17.8, 5, 0.2),
    m.obj("_bridgeUnderCollider", "Collider", 9, 18, 1, 2, Enabled=False),
    m.obj("_bridgeUnderCollider", "Collider", 15, 18, 1, 2, Enabled=False),
    # While the channel is flooded the steps down end in the water.
    m.collider("_waterCollider", 15, 10, 1, 2),
]
for n, (x, y) in TORCHES.items():
    # the dead torch under the flame: 1 to 4 until they are lit, 0 once its flame is put out
    OBJECTS.append(m.prop("_torch_%d_unlit" % n, "Torch", x, y + 0.6, "Unlit" if n else "Out"))
    OBJECTS.append(m.torch("_woodLight_%d" % n, x, y + 0.6))

m.camera_bounds()
m.write()
