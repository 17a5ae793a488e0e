#!/usr/bin/env python3
"""Writes assets/maps/Ending_0.tmj: the celebration after the battle, in the throne room (the
throne room's own layout, kings_throne_layout.py; see assets/maps/WORLD.md).

    python3 assets/maps/src/Ending_0.py

Watched, not played: the player arrives far outside the map (ENDING_0_INIT) and stays hidden.
The king comes up onto the dais before his throne; the minister stands beside it; Rain, Sigurd and
Freya stand on the carpet facing him, and six soldiers line the carpet, three on each side.
"""
import kings_throne_layout as throne
from roomgen import Room

room = Room("Ending_0", throne.LAYOUT, origin=(throne.ORIGIN_X, throne.ORIGIN_Y), legend=throne.LEGEND, music="Ending")

room.character("_king", "King", 0.5, 1.25, "UP", "WALK")
room.character("_daijin", "Minister", 2.4, 2.4, "LEFT")
room.character("_hero", "Hero", 0.5, -1.0, "UP")
room.character("_fighter", "Fighter", -0.75, -1.4, "UP")
room.character("_witch", "Witch", 1.75, -1.4, "UP")
for i, (x, y, facing) in enumerate([(-2.6, 0.2, "RIGHT"), (-2.6, -2.0, "RIGHT"), (-2.6, -4.2, "RIGHT"),
                                    (3.6, 0.2, "LEFT"), (3.6, -2.0, "LEFT"), (3.6, -4.2, "LEFT")]):
    room.character("_soldier%d" % i, "Soldier", x, y, facing)

# The throne against the north wall, behind where the king stops (y 3.25).
room.obj("_throne", "Prop", -0.5, 3.6, 2.0, 1.25, Sprite="Throne", State="Default")
for i, (x, y) in enumerate(throne.TORCHES):
    room.prop("_torch_%d" % i, "Torch", x, y, state="Lit")
room.camera_point("_initialCameraPosition", 0.5, 0.5)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
