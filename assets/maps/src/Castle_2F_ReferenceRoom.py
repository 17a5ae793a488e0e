#!/usr/bin/env python3
"""Writes assets/maps/Castle_2F_ReferenceRoom.tmj: the castle's reference room (the library) on the
second floor, behind the gallery's left big door (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_2F_ReferenceRoom.py

A wooden-floored library, 14 x 9 tiles of floor. Three shelves stand against the north wall with a
ladder leaning on the east one; two more stand out in the room. The reading table with the open
book is in the middle; the doorway back to the gallery is in the south wall (x 0..2). The runaway
chicken waits in the south-east corner and, when found, darts north up the east side and slips away between the shelves.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -7 ........... 8
    "################",  # y 4
    "#==W====W====W=#",  # y 3
    "#wwwwwwwwwwwwww#",  # y 2
    "#wwwwwwwwwwwwww#",  # y 1
    "#wwwwwwwwwwwwww#",  # y 0
    "#wwwwwwwwwwwwww#",  # y -1
    "#wwwwwwwwwwwwww#",  # y -2
    "#wwwwwwwwwwwwww#",  # y -3
    "#wwwwwwwwwwwwww#",  # y -4
    "#wwwwwwwwwwwwww#",  # y -5
    "#wwwwwwwwwwwwww#",  # y -6
    "#######..#######",  # y -7  the doorway to the gallery
    "XXXXXXX..XXXXXXX",  # y -8
]
room = Room("Castle_2F_ReferenceRoom", LAYOUT, origin=(7, 5), legend=LEGEND, music="Castle")

# People: name, sprite, feet, facing, talk handler.
PEOPLE = [
    ("_gakusha_A", "Scholar", (-3, -0.5), "DOWN", "学者Aと話す"),
    ("_gakusha_B", "ScholarElder", (2.5, -3.4), "LEFT", "学者Bと話す"),
    ("_gakusha_C", "ScholarYoung", (1, 0.4), "DOWN", "学者Cと話す"),
    ("_chicken", "Chicken", (6.5, -5.4), "LEFT", "ニワトリと話す"),
]
for name, sprite, (x, y), d, handler in PEOPLE:
    room.character(name, sprite, x, y, d)
    room.spot(handler.replace("と話す", ""), handler, x - 0.5, y, 1, 1.2, emotion="Talk", person=name)

# Shelves: name, feet of the shelf's area (x, y), the search spot before it.
SHELVES = [
    ("A", -6, 2.1), ("B", -2, 2.1), ("C", 2, 2.1), ("D", -6, -2.4), ("E", 3.5, -1.4),
]
for letter, x, y in SHELVES:
    room.prop("_bookshelf_" + letter, "Bookshelf", x, y, w=2, h=0.9, Solid=True)
    room.spot("本棚_" + letter, "本棚%sを調べる" % letter, x + 0.5, y - 1.1, 1, 1.1, emotion="Question")
room.prop("_ladder", "Ladder", 4.5, 2.1, w=1, h=0.9, Solid=True)
room.spot("ハシゴ", "ハシゴを調べる", 4.5, 1.0, 1, 1.1, emotion="Question")
room.prop("_readingTable", "Table", -1, -2.4, w=2, h=0.7, Solid=True)
room.prop("_book", "OpenBook", -0.5, -1.8)
room.spot("本", "本を調べる", -1, -3.5, 2, 1.1, emotion="Question")
room.prop("_stool_0", "Stool", 1.6, -3.3, w=0.8, h=0.5, Solid=True)

room.way("_exit", 0, -8, 2, 0.6, to="CASTLE_1F_CENTER", at="CASTLE_2F_CENTER_LEFT_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_door", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)
for i, (x, y) in enumerate([(-3.5, 3), (0.5, 3), (7.5, 3)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
room.prop("_pot_0", "Pot", -5.5, -5.9)
room.collider("_potCollider_0", -5.9, -5.9, 0.8, 0.6)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
