#!/usr/bin/env python3
"""Writes assets/maps/Opening_Town.tmj: the town below the castle, the flashback of the prologue
(see assets/maps/WORLD.md). The layout is the town's own (town_layout.py).

    python3 assets/maps/src/Opening_Town.py

The player arrives far outside the map (TOWN_INIT): the scene is watched. Rain and Sigurd come up
the road from the south to the stall; the soldiers drag them off west along the market street.
"""
import town_layout as town
from roomgen import Room

room = Room("Opening_Town", town.LAYOUT, origin=(town.ORIGIN_X, town.ORIGIN_Y), legend=town.LEGEND, music="Town")

# The two walk side by side with a step between them and stand so at the stall, at its two ends,
# clear of the merchant behind it.
room.character("_hero", "Hero", 1.1, -7.5, "UP", "WALK")
room.character("_fighter", "Fighter", -1.1, -8.0, "UP", "WALK")
room.character("_nakedFighter", "NakedFighter", -1.1, 0.85, "UP")  # shown when the armour comes off
room.character("_shounin", "Merchant", 0.0, 2.3)                    # behind his counter
room.character("_soldier_left", "Soldier", -5.5, -2.5, "RIGHT")
room.character("_soldier_right", "Soldier", 5.4, 0.85, "LEFT")
room.character("_lady", "Townswoman", -4.5, 1.9, "RIGHT")
room.character("_townsman", "Townsman", 8.5, -1.5, "LEFT")

room.obj("_stall", "Prop", *town.STALL_COLLIDER, Sprite="MarketStall", State="Default", Solid=True)
room.prop("_yoroi", "ArmourStand", 3.3, 1.7)                         # shown by the merchant, clear of the soldier
for name, sprite, x, y in (("_crate_0", "Crate", -3.5, 1.9), ("_barrel_0", "Barrel", -9.5, 2.0), ("_barrel_1", "Barrel", 10.5, 2.0)):
    room.obj(name, "Prop", x, y, Sprite=sprite, State="Default", Solid=True)

room.camera_point("_cameraStartPosition", 0, -8)
room.camera_point("_cameraStopPosition_0", 0, -2)
room.camera_point("_cameraStopPosition_1", 0, 0.5)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
