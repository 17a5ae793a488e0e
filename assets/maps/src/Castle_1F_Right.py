#!/usr/bin/env python3
"""Writes assets/maps/Castle_1F_Right.tmj: the ground floor's right wing, east of the centre hall
(see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_1F_Right.py

The hall's right road comes in at the west end of the wing's corridor (y -10..-8), which runs
east along the south of the wing; the stairs down to the jail open off its south side. North of
the corridor lies the wing's lobby, with the smithy behind a wall on its west; north of the lobby
the rest room (west) and the kitchen (east), each through its own doorway.
"""
from roomgen import CASTLE_LEGEND, Room

# Legend
#   #  wall top (solid)     =  castle wall face (solid)   W  wall face with a window
#   X  the dark outside     .  castle floor               w  wooden floor (the rest room)
#   c  carpet               v  stairs down
LAYOUT = [
    # x -12 ........................ 14
    "###########################",  # y 15
    "#==W===W===##===W====W====#",  # y 14
    "#==========##=============#",  # y 13
    "#wwwwwwwwww##.............#",  # y 12  the rest room (west), the kitchen (east)
    "#wwwwwwwwww##.............#",  # y 11
    "#wwwwwwwwww##.............#",  # y 10
    "#wwwwwwwwww##.............#",  # y 9
    "#wwwwwwwwww##.............#",  # y 8
    "#wwwwwwwwww##.............#",  # y 7
    "#wwwwwwwwww##.............#",  # y 6
    "#wwwwwwwwww##.............#",  # y 5
    "#####ww############..######",  # y 4   their doorways (x -7..-5 and 7..9)
    "#====ww============..=====#",  # y 3
    "#........#cccccccccccccccc#",  # y 2   the smithy (west), the lobby
    "#........#cccccccccccccccc#",  # y 1
    "#........#cc.............c#",  # y 0
    "#.........cc.............c#",  # y -1  the smithy's doorway (y -2..0)
    "#.........cc.............c#",  # y -2
    "#........#cc.............c#",  # y -3
    "#........#cccccccccccccccc#",  # y -4
    "#........#cccccccccccccccc#",  # y -5
    "#####..#######cc###########",  # y -6  doorways to the corridor (x -7..-5 and 2..4)
    "#====..=======cc==========#",  # y -7
    "..........................#",  # y -8  the corridor; the hall's road at its west end
    "..........................#",  # y -9
    "..........................#",  # y -10
    "#########vvv###############",  # y -11 the stairs down to the jail (x -3..0)
    "XXXXXXXXXvvvXXXXXXXXXXXXXXX",  # y -12
    "XXXXXXXXXvvvXXXXXXXXXXXXXXX",  # y -13
    "XXXXXXXXXXXXXXXXXXXXXXXXXXX",  # y -14
]

room = Room("Castle_1F_Right", LAYOUT, origin=(12, 16), legend=CASTLE_LEGEND, music="Castle")

# People: name, sprite, feet, facing, talk handler (None: nobody talks to them).
PEOPLE = [
    ("_soldier_A", "Soldier", (0.5, -9.9), "LEFT", "階段前の兵士と話す"),   # at the top of the stairs
    ("_soldier_B", "Soldier", (-5.5, -3.4), "LEFT", "鍛冶場の兵士と話す"),  # waits in the smithy
    ("_blackSmith", "Smith", (-7.5, 0.4), "DOWN", "親方と話す"),
    ("_cockCaptain", "Chef", (7.5, 10.3), "DOWN", "料理長と話す"),
    ("_cock_A", "Cook", (4.8, 8.6), "DOWN", "料理人_Aと話す"),
    ("_cock_B", "Cook", (11.5, 7.6), "LEFT", "料理人_Bと話す"),
    ("_cock_C", "Cook", (2.5, 5.6), "RIGHT", "料理人_Cと話す"),
    ("_maid", "Maid", (8.5, -1.6), "DOWN", "メイドと話す"),
    ("_rival_hero", "RivalHero", (-9.5, 8.6), "UP", "ライバル勇者と話す"),   # after the battle: sulking
    ("_rival_fighter", "RivalFighter", (-4.5, 6.6), "RIGHT", "ライバル戦士と話す"),
    ("_rival_witch", "RivalWitch", (-3.2, 10.6), "UP", "ライバル魔法使いと話す"),
]
for name, sprite, (x, y), d, handler in PEOPLE:
    room.character(name, sprite, x, y, d)
    if handler:
        room.spot(handler.replace("と話す", ""), handler, x - 0.5, y, emotion="Talk", person=name)

# Things to search: name, handler, area.
SPOTS = [
    ("鍛冶場の包丁", "鍛冶場の包丁を調べる", (-6, 0.6, 2, 1.2)),    # the workbench
    ("鍛冶場の窯", "鍛冶場の窯を調べる", (-10.5, 1.2, 2, 1)),       # the forge against the north wall
    ("鍛冶場の鉄クズ", "鍛冶場の鉄クズを調べる", (-10, -5, 2, 1.4)),
    ("調理場の水道", "調理場の水道を調べる", (10.5, 11.0, 2, 1)),
    ("調理場の食器棚", "調理場の食器棚を調べる", (1.0, 11.0, 2, 1)),
    ("調理場のタル", "調理場のタルを調べる", (12.5, 5.0, 1, 1.2)),
    ("休憩室の本棚", "休憩室の本棚を調べる", (-9.5, 11.0, 2, 1)),
    ("廊下の箱", "廊下の箱を調べる", (10.5, -8.4, 2, 1.4)),
]
for name, handler, (x, y, w, h) in SPOTS:
    room.spot(name, handler, x, y, w, h, emotion="Question")

room.way("_leftRoad", -12, -10, 1.5, 2, to="CASTLE_1F_CENTER", at="CASTLE_1F_CENTER_RIGHT_ROAD", facing="LEFT",
         SeBeforeTransition="", SeAfterTransition="", IsFadeOutBgm=False)
room.way("_downStair", -3, -13, 3, 0.8, to="CASTLE_B1_JAIL", at="CASTLE_B1_JAIL_UP_STAIR", facing="LEFT",
         SeBeforeTransition="system_stair", SeAfterTransition="", IsFadeOutBgm=True)

# Furniture (sprites of assets/art/props/wings.spr and the shared props).
room.prop("_forge", "Forge", -10.5, 2.1, w=2, h=0.9, Solid=True, Light=3.0, LightColor="#f6b04a", LightIntensity=0.6, LightFlicker=0.3)
room.prop("_anvil", "Anvil", -7.5, -0.9, Solid=True)
room.prop("_workbench", "Workbench", -6, 1.2, "Knife", w=2, h=0.7, Solid=True)  # the chipped knife lies on it
room.prop("_scrap", "ScrapPile", -10, -5, w=2, h=1, Solid=True)
room.prop("_stove", "Stove", 6.5, 12.1, w=2, h=0.9, Solid=True)
room.prop("_sink", "Sink", 10.5, 12.1, w=2, h=0.9, Solid=True)
room.prop("_cupboard", "Cupboard", 1, 12.1, w=2, h=0.9, Solid=True)
room.prop("_kitchenBarrel", "Barrel", 12.5, 5.1, w=1, h=0.8, Solid=True)
room.prop("_cuttingTable", "CuttingTable", 2, 8.4, "Vegetables", w=2, h=0.7, Solid=True)
room.prop("_swordEffect", "Slash", 3.2, 8.9, "Play", Effect="Once")
room.prop("_bookshelf", "Bookshelf", -9.5, 12.1, w=2, h=0.9, Solid=True)
room.prop("_restTable", "Table", -7, 8.4, w=2, h=0.7, Solid=True)
room.prop("_restStool_0", "Stool", -6.4, 7.6, w=0.8, h=0.5, Solid=True)
room.prop("_bed_0", "Bed", -11, 9.0, w=1, h=1.6, Solid=True)
room.prop("_bed_1", "Bed", -11, 5.6, w=1, h=1.6, Solid=True)
room.prop("_crate_0", "Crate", 11, -8.4, w=1, h=0.8, Solid=True)
room.prop("_crate_1", "Crate", 12, -8.4, w=1, h=0.8, Solid=True)
room.prop("_roadBlock_0", "Barricade", -3, -11.0, w=3, h=0.9, Solid=True)  # closes the stairs until the battle
for i, (x, y) in enumerate([(-6.5, 14), (4.5, 14), (10.5, 14), (-3.5, 3.5), (12.5, 3.5), (-0.5, -6.5), (8.5, -6.5)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate([(-1.5, 1.9), (12.5, 1.9), (-1.5, -4.9), (12.5, -4.9)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)

room.camera_bounds()

if __name__ == "__main__":
    room.write()
