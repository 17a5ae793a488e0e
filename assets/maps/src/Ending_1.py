#!/usr/bin/env python3
"""Writes assets/maps/Ending_1.tmj: the victory parade through the town below the castle (the
town's own layout, town_layout.py; see assets/maps/WORLD.md).

    python3 assets/maps/src/Ending_1.py

Watched, not played: the player arrives far outside the map (ENDING_1_INIT) and stays hidden.
Rain leads Sigurd and Freya from the market street down the road south (x -1..2) between the
soldiers lining it; the townspeople and the three rivals stand back from the road, and soldier 1
waits on the road ahead to lead the party on out of the town.
"""
import town_layout as town
from roomgen import Room

room = Room("Ending_1", town.LAYOUT, origin=(town.ORIGIN_X, town.ORIGIN_Y), legend=town.LEGEND, music="Ending")

room.character("_hero", "Hero", 0.5, 1.0, "DOWN")
room.character("_fighter", "Fighter", -0.5, 2.0, "DOWN")
room.character("_witch", "Witch", 1.5, 2.0, "DOWN")

# The soldiers along the road, soldier 1 on it ahead of the party.
SOLDIERS = [(-1.7, -2.5, "RIGHT"), (0.5, -9.4, "UP"), (2.7, -2.5, "LEFT"), (-1.7, -5.0, "RIGHT"), (2.7, -5.0, "LEFT"),
            (-1.7, -7.5, "RIGHT"), (2.7, -7.5, "LEFT"), (-1.7, -10.6, "RIGHT"), (2.7, -10.6, "LEFT")]
for i, (x, y, facing) in enumerate(SOLDIERS):
    room.character("_soldier%d" % i, "Soldier", x, y, facing)

# The town turned out to watch, in the order the party passes them.
room.character("_woman1", "Townswoman", -3.8, -1.2, "RIGHT")
room.character("_man", "YoungMan", 4.6, -3.4, "LEFT")
room.character("_woman0", "YoungWoman", -4.0, -4.4, "RIGHT")
room.character("_oldMan", "OldMan", 4.8, -6.2, "LEFT")
room.character("_rival_hero", "RivalHero", -4.0, -7.3, "RIGHT")
room.character("_rival_fighter", "RivalFighter", -4.9, -8.1, "RIGHT")
room.character("_rival_witch", "RivalWitch", -3.2, -8.3, "RIGHT")
room.character("_shounin", "Merchant", 4.7, -9.2, "LEFT")

for name, sprite, x, y in (("_barrel_0", "Barrel", -9.5, 2.0), ("_barrel_1", "Barrel", 10.5, 2.0), ("_crate_0", "Crate", 6.5, -10.0)):
    room.obj(name, "Prop", x, y, Sprite=sprite, State="Default", Solid=True)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
