#!/usr/bin/env python3
"""Writes assets/maps/Castle_1F_Left.tmj: the ground floor's left wing, the soldiers' quarters west
of the centre hall (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_1F_Left.py

One long hall of the castle guard. The hall's left road comes in at the south-east (y -10..-8);
the carpet leads from it to the captain's place at the north wall; the two soldiers who fell sick
in the fog lie in the beds along the west wall, where the maid nurses them.
"""
from roomgen import CASTLE_LEGEND, Room

# Legend: as the right wing's (Castle_1F_Right.py).
LAYOUT = [
    # x -12 ........................ 15
    "############################",  # y 9
    "#===W=====W====W=====W=====#",  # y 8
    "#==========================#",  # y 7
    "#.............cc...........#",  # y 6   the captain's place
    "#.............cc...........#",  # y 5
    "#.............cc...........#",  # y 4
    "#.............cc...........#",  # y 3
    "#.............cc...........#",  # y 2
    "#.............cc...........#",  # y 1
    "#.............cc...........#",  # y 0
    "#.............cc...........#",  # y -1
    "#.............cc...........#",  # y -2
    "#.............cc...........#",  # y -3
    "#.............cc...........#",  # y -4
    "#.............cc...........#",  # y -5
    "#.............cc...........#",  # y -6
    "#.............cc...........#",  # y -7
    "#.............cccccccccccccc",  # y -8  the hall's left road at the east end
    "#.............cccccccccccccc",  # y -9
    "#..........................c",  # y -10
    "############################",  # y -11
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXX",  # y -12
]
room = Room("Castle_1F_Left", LAYOUT, origin=(12, 10), legend=CASTLE_LEGEND, music="Castle")

# People: name, sprite, feet, facing, talk handler.
PEOPLE = [
    ("_soldierLeader", "SoldierLeader", (2.5, 5.2), "DOWN", "兵士長と話す"),
    ("_soldier_A", "Soldier", (6.5, 3.2), "LEFT", "兵士_Aと話す"),
    ("_soldier_B", "Soldier", (-1.5, 3.2), "RIGHT", "兵士_Bと話す"),
    ("_soldier_C", "Soldier", (9.5, -1.8), "DOWN", "兵士_Cと話す"),
    ("_soldier_D", "Soldier", (-4.5, -5.8), "RIGHT", "兵士_Dと話す"),
    ("_soldier_E", "Soldier", (5.5, -5.8), "UP", "兵士_Eと話す"),
    ("_soldier_F", "Soldier", (11.5, -6.0), "LEFT", "兵士_Fと話す"),
    ("_soldier_G", "Soldier", (-10.5, 4.35), "DOWN", "兵士_Gと話す"),  # sick in bed
    ("_soldier_H", "Soldier", (-10.5, 1.35), "DOWN", "兵士_Hと話す"),  # sick in bed
    ("_maid", "Maid", (-8.5, 3.1), "LEFT", "メイドと話す"),
    ("_chicken", "Chicken", (-4.5, -1.0), "LEFT", "ニワトリと話す"),
    ("_witch", "Witch", (-4.5, -1.0), "RIGHT", "魔法使いと話す"),
]
for name, sprite, (x, y), d, handler in PEOPLE:
    room.character(name, sprite, x, y, d)
    room.spot(handler.replace("と話す", ""), handler, x - 0.5, y, emotion="Talk", person=name)

room.way("_rightRoad", 14.5, -10, 1.5, 3, to="CASTLE_1F_CENTER", at="CASTLE_1F_CENTER_LEFT_ROAD", facing="RIGHT",
         SeBeforeTransition="", SeAfterTransition="", IsFadeOutBgm=False)

room.prop("_chickenAuraEffect", "ChickenAura", -4.5, -1.0, "Play", Effect="Once")
for i, y in enumerate((4.0, 1.0, -2.0)):
    room.prop("_bed_%d" % i, "Bed", -11, y, w=1, h=1.6, Solid=True)
# The blankets over the two who lie sick (drawn above them by the room script).
for i, y in enumerate((4.0, 1.0)):
    room.prop("_blanket_%d" % i, "BedBlanket", -10.5, y)
room.prop("_desk", "Desk", 3.5, 4.9, w=2, h=0.8, Solid=True)
room.prop("_weaponRack_0", "WeaponRack", 8, 6.1, w=2, h=0.9, Solid=True)
room.prop("_weaponRack_1", "WeaponRack", -4, 6.1, w=2, h=0.9, Solid=True)
room.prop("_table", "Table", 7, -3.4, w=2, h=0.7, Solid=True)
room.prop("_stool_0", "Stool", 6.2, -4.4, w=0.8, h=0.5, Solid=True)
room.prop("_stool_1", "Stool", 9, -4.4, w=0.8, h=0.5, Solid=True)
room.prop("_barrel_0", "Barrel", -11, -10, w=1, h=0.8, Solid=True)
room.prop("_crate_0", "Crate", -10, -10, w=1, h=0.8, Solid=True)
for i, (x, y) in enumerate([(-7.5, 7), (-0.5, 7), (5.5, 7), (11.5, 7)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")

room.camera_bounds()

if __name__ == "__main__":
    room.write()
