#!/usr/bin/env python3
"""Writes assets/maps/Opening_Courtyard.tmj: the courtyard at midday, before the fog (see
assets/maps/WORLD.md). The layout is the courtyard's own (courtyard_layout.py).

    python3 assets/maps/src/Opening_Courtyard.py

The player arrives far outside the map (OPENING_KINGS_THRONE_INIT) and stays there: the scene is
watched. The camera starts on the castle's upper levels and comes down to the fountain.
"""
import courtyard_layout as court
from roomgen import Room

room = Room("Opening_Courtyard", court.LAYOUT, origin=(court.ORIGIN_X, court.ORIGIN_Y), legend=court.LEGEND,
            music="Courtyard")

# The couple walk up to the fountain from the south; the old man and the man in strange clothes
# stand before it; soldiers A and E guard the great door, H stands near it; the lady, the wine
# merchant and the three adventurers stand about.
room.character("_young_woman", "YoungWoman", 0.5, -7, "UP")
room.character("_young_man", "YoungMan", -0.5, -7, "UP")
room.character("_soldier_H", "Soldier", -4.5, 4.2)
room.character("_oldMan", "OldMan", -2.6, 0.6, "RIGHT")
room.character("_mysteriousMan", "MysteriousMan", -1.9, -1.1)
room.character("_soldier_A", "Soldier", -1.6, 6.4)
room.character("_soldier_E", "Soldier", 2.6, 6.4)
room.character("_lady_b", "Lady", -6.5, -3.5, "RIGHT")
room.character("_shounin_A", "Merchant", 5.9, -1.0, "LEFT")
room.character("_rival_hero", "RivalHero", -9.5, 1.6, "RIGHT")
room.character("_rival_fighter", "RivalFighter", -10.6, 0.7, "RIGHT")
room.character("_rival_witch", "RivalWitch", -9.2, -0.2, "UP")

# The fountain (its animator stops the water), the closed doors, the pillar's wall, the merchant's wine.
room.obj("_hunsuiAnim", "Prop", *court.FOUNTAIN_COLLIDER, Sprite="Fountain", State="Play", Solid=True)
room.prop("_bigDoor1F", "DoorBig", *court.GREAT_DOOR_1F, state="Closed")
room.prop("_bigDoor3F", "DoorBig", *court.GREAT_DOOR_3F, state="Closed")
room.prop("_smallDoorLeft2F", "DoorWood", *court.SMALL_DOOR_2F_LEFT, state="Closed")
room.prop("_smallDoorRight2F", "DoorWood", *court.SMALL_DOOR_2F_RIGHT, state="Closed")
room.prop("_pillarWall", "Wall", *court.PILLAR_WALL, state="Whole")
for name, sprite, x, y in (("_barrel_0", "Barrel", 6.9, -0.3), ("_barrel_1", "Barrel", 6.9, -1.5), ("_crate_0", "Crate", 5.3, 0.4)):
    room.obj(name, "Prop", x, y, Sprite=sprite, State="Default", Solid=True)

room.camera_point("_cameraStartPosition", 0.5, 22)
room.camera_point("_cameraStopPosition", 0.5, 0.5)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
