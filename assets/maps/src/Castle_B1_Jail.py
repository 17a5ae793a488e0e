#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_Jail.tmj: the jail under the castle (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_B1_Jail.py

The layout is one character per tile, top row first (world y 12), left column first (world x -17).
World (0, 0) is the tile corner 17 columns from the left and 13 rows from the top.

Three cells open on a long corridor through barred fronts: the thief's cell (west, x -10..-6),
Sigurd's (middle, x -4..0) and the cell the hero was kept in (east, x 2..6). The corridor runs
west to the passage towards the first underground room, east past the rest-room door to the
guard's post and the stairs up to the ground floor.
"""
from roomgen import Room
import underground_maps as underground

# Legend
#   X  the dark outside (solid)     #  wall top (solid)         =  wall face (solid)
#   .  dungeon floor                ,  cracked dungeon floor    b  jail bars (solid)
#   d  Sigurd's cell door (floor; the room script blocks it while the door is shut)
#   D  the other cell doors (floor under the door prop, blocked)
#   v  wall face with the air vent  ^  stairs up (on dungeon floor)
#   r  wall face behind the rest-room door (the door is a prop)
LAYOUT = [
    # x -17 ... -11     -5    1     7       15       23
    "XXXXXX###################XXXXXXX########X",  # y 12
    "XXXXXX#=====#=====#=====#XXXXXXX#======#X",  # y 11
    "XXXXXX#=====#==v==#=====#XXXXXXX#======#X",  # y 10
    "XXXXXX#.....#.....#.....#XXXXXXX#....^^#X",  # y 9
    "XXXXXX#.....#.....#.....#XXXXXXX#....^^#X",  # y 8
    "XXXXXX#...,.#.....#..,..#XXXXXXX#....^^#X",  # y 7
    "XXXXXX#.....#.,...#.....#XXXXXXX#......#X",  # y 6
    "#######.....#.....#.....#XXXXXXX#......#X",  # y 5
    "#=====#.....#.....#.....#########......#X",  # y 4
    "#=====#bbDbb#bbdbb#bbDbb#=======#...,..#X",  # y 3
    "#.......................=====r==#......#X",  # y 2
    "#......................................#X",  # y 1
    "..........,.......................,....#X",  # y 0
    "...............,.......................#X",  # y -1
    "......,..................,.............#X",  # y -2
    "#...........................,..........#X",  # y -3
    "########################################X",  # y -4
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",  # y -5
]

# The underground's legend, with the jail's own (above): the air vent ("v", not stairs here), bars and doors.
BARS, WINDOW = 98, 103
LEGEND = {
    **underground.LEGEND,
    "r": {"Walls": underground.WALL_FACE},
    "v": {"Walls": underground.WALL_FACE, "Decoration": WINDOW},
    "d": {"Floor": underground.FLOOR},
    "D": {"Floor": underground.FLOOR, "Collision": BARS},
    "b": {"Floor": underground.FLOOR, "Walls": BARS},
}
# Underground: a dim bluish dark, warm flickering torches; light enough on a phone to see the
# prisoner and what lies in the cells, with a faint glow about the player.
room = Room("Castle_B1_Jail", LAYOUT, origin=(17, 13), legend=LEGEND, music="B1",
            properties={"AmbientLight": 0.66, "AmbientColor": "#9aa4dc",
                        "PlayerLight": 3.5, "PlayerLightIntensity": 0.3, "PlayerLightColor": "#d8dcff",
                        "PlayerLightOn": True})

# People.
room.character("_soldier", "Jailer", -1.5, 1.6, "UP")          # the jailer, before Sigurd's cell
room.character("_entranceSoldier", "Soldier", 19.5, 6.3)       # the guard before the stairs
room.character("_touzoku", "Thief", -8.5, 6.5)                 # the thief in the west cell

# Spots, areas and ways.
room.spot("_sigurdDoorEvent", "シグルドの牢屋の扉を調べる", -2, 3, emotion="Question")
room.spot("右の牢屋の扉", "右の牢屋の扉を調べる", 4, 3)
room.spot("左の牢屋の扉", "左の牢屋の扉を調べる", -8, 3, emotion="Talk")
room.spot("_keySearchEvent", "カギを調べる", 0, 2, 1, 2, emotion="Question")
room.spot("ベッド", "ベッドを調べる", -4, 7.5, 1, 1.5)
room.spot("つぼ", "つぼを調べる", 0, 8, 1, 1)
room.spot("通気口", "通気口を調べる", -2, 9.8, 1, 0.8)
room.spot("階段前の兵士", "階段前の兵士に話しかける", 19, 6, emotion="Talk", person="_entranceSoldier")
room.area("_foundBySoldierReachingEvent", "FoundBySoldier", 16.2, -3, 5.8, 8.5)
# The ways on keep their real targets; while the room beyond is not in the game they say so and
# step the player back (the stairs are climbed eastwards: back is west).
room.way("_leftRoad", -17, -2, 0.6, 3, to="CASTLE_B1_ROOM_1", at="CASTLE_B1_ROOM_1_RIGHT_ROAD", facing="LEFT")
room.way("_upStair", 20.4, 7, 1.6, 3, to="CASTLE_1F_RIGHT", at="CASTLE_1F_RIGHT_DOWN_STAIR", facing="UP",
         SeBeforeTransition="system_stair", IsFadeOutBgm=True, BackStep="LEFT")
# The door opens by itself (it names no handler).
room.door("_restRoomDoor", 12, 2, 1, 1, to="CASTLE_B1_REST_ROOM", at="CASTLE_B1_REST_ROOM_ENTRANCE", facing="UP",
          sprite="DoorWood", SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0",
          IsFadeOutBgm=False)

# Props, furniture and colliders.
room.prop("_key", "Key", 0.5, 2.3, "Default")
room.prop("_closedDoor", "DoorJail", -1.5, 3, "Closed", Solid=True)  # part of the bars until it is opened
room.prop("_openedDoor", "DoorJail", -1.5, 3, "Opened")
room.prop("_leftCellDoor", "DoorJail", -7.5, 3, "Closed")
room.prop("_rightCellDoor", "DoorJail", 4.5, 3, "Closed")
# beds, pots and the guard's things (Markers with a Frame: single pictures the room script puts up)
room.marker("_bedSigurd", -3.5, 7.6, Frame="bed_jail")
room.marker("_bedThief", -9.5, 7.6, Frame="bed_jail")
room.marker("_bedHero", 5.5, 7.6, Frame="bed_jail")
room.prop("_pot", "Pot", 0.5, 8.1, "Default")
room.prop("_potThief", "Pot", -6.5, 8.1, "Default")
room.prop("_potHero", "Pot", 2.5, 8.1, "Broken")
room.marker("_barrel_0", 21.5, 3.2, Frame="barrel")
room.marker("_crate_0", 21.5, 2.1, Frame="crate")
room.marker("_crate_1", 16.5, 8.2, Frame="crate")
room.marker("_barrel_1", -15.5, 2.2, Frame="barrel")
room.marker("_skeleton", 5.5, -2.6, Frame="skeleton")
room.collider("_bedCollider", -4, 7.6, 1, 1.4)
room.collider("_bedThiefCollider", -10, 7.6, 1, 1.4)
room.collider("_bedHeroCollider", 5, 7.6, 1, 1.4)
room.collider("_potCollider", 0.1, 8.1, 0.8, 0.6)
room.collider("_potThiefCollider", -6.9, 8.1, 0.8, 0.6)
room.collider("_potHeroCollider", 2.1, 8.1, 0.8, 0.6)
room.collider("_guardThingsCollider", 21, 1.6, 1, 2.2)
room.collider("_crateCollider", 16, 8.2, 1, 0.8)
room.collider("_barrelCollider", -16, 2.2, 1, 0.8)

# Torches on the wall faces.
TORCHES = [(-14.5, 3.9), (-7.5, 10.6), (-2.5, 10.6), (4.5, 10.6), (9.5, 2.9), (14.5, 2.9), (17.5, 10.6), (-7.5, -3.6),
           (4.5, -3.6), (17.5, -3.6)]
for i, (x, y) in enumerate(TORCHES):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit", Light=4.5, LightColor="#ffbf73", LightFlicker=0.15)

room.camera_point("_monsterEventCameraPosition", 0.5, 4.0)
room.camera_bounds()
room.write()

