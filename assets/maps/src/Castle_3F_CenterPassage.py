#!/usr/bin/env python3
"""Writes assets/maps/Castle_3F_CenterPassage.tmj: the third floor's passage before the king's room
(see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_3F_CenterPassage.py

A stone passage six tiles wide running north from the courtyard's 3F balcony (its doorway in the
south wall, x -3..-1) to the great door of the king's room in the north wall (x -3..-1). Half way
up, an alcove in the west wall holds the stair down to the hall's gallery. The guard stands before
the great door; once the captain has gone up he lies knocked out beside it.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -8 ....... 3
    "############",  # y 4
    "###=W==W=###",  # y 3   the great door at x -3..-1
    "###..cc..###",  # y 2
    "###..cc..###",  # y 1
    "===..cc..###",  # y 0   the alcove's back wall
    "vvv..cc..###",  # y -1  the stair down to the gallery (x -8..-5)
    "vvv..cc..###",  # y -2
    "###..cc..###",  # y -3
    "###..cc..###",  # y -4
    "###..cc..###",  # y -5
    "###..cc..###",  # y -6
    "###..cc..###",  # y -7
    "###..cc..###",  # y -8
    "###..cc..###",  # y -9
    "#####..#####",  # y -10 the doorway to the balcony
    "XXXXX..XXXXX",  # y -11
]
room = Room("Castle_3F_CenterPassage", LAYOUT, origin=(8, 5), legend=LEGEND, music="Castle")

# The guard beside the great door (off the way in, so whoever comes out of the king's room stands
# clear of him), and the same guard knocked out at his post.
room.character("_soldier", "Soldier", -0.4, 2.2, "DOWN")
room.spot("兵士", "兵士と会話", -0.9, 1.2, 1, 1.2, emotion="Talk", person="_soldier")
room.character("_soldier_rotate", "Soldier", 0.2, 1.1, "DOWN")
room.spot("倒れた兵士", "倒れた兵士と会話", -0.5, 0.5, 1.2, 1.4, emotion="Talk", person="_soldier_rotate")
# The king where he fell after fleeing his room, and the minister at his side.
room.character("_king", "King", -4.3, -4.4, "DOWN")
room.spot("倒れた王様", "倒れた王様と会話", -4.9, -4.9, 1.3, 1.4, emotion="Talk", person="_king")
room.character("_daijin", "Minister", -3.6, -3.0, "DOWN")
room.spot("大臣", "大臣と会話", -4.1, -3.5, 1, 1.2, emotion="Talk", person="_daijin")

room.door("_bigDoor", -3, 3, 2, 2, to="CASTLE_3F_KINGS_ROOM", at="CASTLE_3F_KINGS_ROOM_ENTRANCE", facing="UP",
          sprite="DoorBig", Handlers="大扉を開ける", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)
room.way("_downStair", -8, -2, 0.6, 2, to="CASTLE_1F_CENTER", at="CASTLE_2F_CENTER_BACK_STAIR", facing="DOWN",
         SeBeforeTransition="system_stair", SeAfterTransition="", IsFadeOutBgm=False, BackStep="RIGHT")
room.way("_entrance", -3, -11, 2, 0.6, to="COURTYARD", at="COURTYARD_3F_BIG_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

for i, (x, y) in enumerate([(-4.5, 3), (0.5, 3)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")
for i, (x, y) in enumerate([(0.5, -8.9), (-4.5, -8.9)]):
    room.prop("_pot_%d" % i, "Pot", x, y)
    room.collider("_potCollider_%d" % i, x - 0.4, y, 0.8, 0.6)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
