#!/usr/bin/env python3
"""Writes assets/maps/Opening_KingsThrone.tmj: the throne room as the news of the fog comes in
(see assets/maps/WORLD.md). The layout is the throne room's own (kings_throne_layout.py).

    python3 assets/maps/src/Opening_KingsThrone.py

The player arrives far outside the map (OPENING_KINGS_THRONE_INIT): the scene is watched. The
soldier runs in from the way to the hall; he and the minister run out the same way.
"""
import kings_throne_layout as throne
from roomgen import Room

room = Room("Opening_KingsThrone", throne.LAYOUT, origin=(throne.ORIGIN_X, throne.ORIGIN_Y), legend=throne.LEGEND,
            music="Castle")

room.character("_king", "King", 0.5, 2.7)
room.character("_daijin", "Minister", 1.6, 1.6)
room.character("_castleSoldier", "Soldier", 0.5, -6.4, "UP", "WALK")

room.obj("_throne", "Prop", *throne.THRONE_COLLIDER, Sprite="Throne", State="Default", Solid=True)
for i, (x, y) in enumerate(throne.TORCHES):
    room.prop("_torch_%d" % i, "Torch", x, y, state="Lit")
room.camera_point("_cameraPosition", 0.5, 0)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
