#!/usr/bin/env python3
"""Writes assets/maps/Castle_3F_KingsRoom.tmj: the king's room at the top of the castle, where the
captain stands with the king and the last battle is fought (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_3F_KingsRoom.py

A square chamber, 11 x 10 tiles of floor, entered from the 3F passage through the doorway in the
south wall (x 0..2). A carpet runs from the doorway to the middle of the room, where the captain
stands before the king; the king's bed, desk and shelves stand against the walls. The party
(hidden until the holy water) stands on the carpet facing north; the manticore takes the
captain's place. Every effect of the battle is a prop that shows itself, plays and hides again.
"""
from roomgen import CASTLE_LEGEND as LEGEND, Room

LAYOUT = [
    # x -6 ......... 6
    "#############",  # y 4
    "#==W==W==W==#",  # y 3
    "#...........#",  # y 2
    "#.....c.....#",  # y 1
    "#.....c.....#",  # y 0
    "#.....c.....#",  # y -1
    "#.....c.....#",  # y -2
    "#.....c.....#",  # y -3
    "#.....c.....#",  # y -4
    "#.....c.....#",  # y -5
    "#.....c.....#",  # y -6
    "######.######",  # y -7  the doorway to the passage
    "XXXXXX.XXXXXX",  # y -8
]
room = Room("Castle_3F_KingsRoom", LAYOUT, origin=(6, 5), legend=LEGEND, music="Castle")

# The king and the captain; the manticore stands where the captain's walk ends.
room.character("_king", "King", 2.0, 1.5, "DOWN")
room.spot("王様", "王様と話す", 1.5, 0.6, 1, 1.2, emotion="Talk", person="_king")
room.character("_knightLeader", "SoldierLeader", 0.5, 1.5, "DOWN")
room.spot("兵士長", "兵士長と話す", 0, 0.6, 1, 1.2, emotion="Talk", person="_knightLeader")
room.character("_manticore", "Manticore", 0.5, 0.5, "DOWN")
# The party, shown in place of the player from the holy water on.
room.character("_hero", "Hero", 0.5, -2.5, "UP")
room.character("_fighter", "Fighter", -1.0, -3.25, "UP")
room.character("_witch", "Witch", 2.0, -3.25, "UP")

room.way("_exit", 0, -8, 1, 0.6, to="CASTLE_3F_CENTER_PASSAGE", at="CASTLE_3F_CENTER_PASSAGE_DOOR", facing="DOWN",
         SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False)

# Furniture.
room.prop("_bed", "Bed", -4.0, 1.3, w=2, h=1.6, Solid=True)
room.prop("_desk", "Desk", 4.5, 1.6, w=2, h=0.9, Solid=True)
room.prop("_bookshelf", "Bookshelf", -4.5, -5.9, w=2, h=0.9, Solid=True)
room.prop("_bookshelf_1", "Bookshelf", 4.5, -5.9, w=2, h=0.9, Solid=True)
for i, (x, y) in enumerate([(-2.5, 3), (3.5, 3)]):
    room.prop("_torch_%d" % i, "Torch", x, y, "Lit")

# Effects of the holy water and of the battle.
room.prop("_healEffect", "Heal", 0.5, 0.4, "Play", Effect="Once")
room.prop("_warpEffect", "Warp", 0.5, 1.0, "Play", Effect="Once")
room.prop("_bossAttack_nail_0", "Nail", 0.5, -2.3, "Play", Effect="Once")
room.prop("_bossAttack_nail_1", "Nail", 0.5, -2.3, "Play", Effect="Once")
room.prop("_magicCircle", "MagicCircle", 2.0, -3.3, "Loop", Effect="Loop", Light=2.0, LightColor="#ff9060")
for i, (x, y) in enumerate([(0.2, 1.3), (0.8, 1.6), (0.5, 1.4)]):
    room.prop("_fire%d" % i, "FireExplosion", x, y, "Play", Effect="Once", Light=3.0, LightColor="#ff9040")
for i in range(1, 6):
    room.prop("_sword%d" % i, "Slash", 0.5, 1.5, "Play", Effect="Once")
room.prop("_magicFire", "FireExplosion", 0.5, -2.6, "Play", Effect="Once", Light=3.0, LightColor="#ff9040")
room.prop("_down0", "Dokun", 0.0, 1.4, "Play", Effect="Once")
room.prop("_down1", "Dokun", 1.0, 1.4, "Play", Effect="Once")
# The demon-slaying sword held up over the hero, and its light.
room.marker("_swordItem", 0.5, -1.3)
room.marker("_swordLight", 0.5, -1.3, Light=4.0, LightIntensity=0.0, LightColor="#bfe4ff")

room.camera_point("_battleCameraPosition", 0.5, -1.0)
room.camera_point("_battleEndCameraPosition", 0.5, -3.0)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
