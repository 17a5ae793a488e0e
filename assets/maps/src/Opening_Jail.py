#!/usr/bin/env python3
"""Writes assets/maps/Opening_Jail.tmj: the jail as the prologue shows it, twice: the hero in the
east cell, Sigurd in the middle one (see assets/maps/WORLD.md). The layout and the legend are the
jail's own (Castle_B1_Jail.py), with an air vent in the hero's cell.

    python3 assets/maps/src/Opening_Jail.py

The player arrives at CASTLE_B1_JAIL_HERO_INIT (4, 5.5), inside the east cell. Its door (x 4,
y 3) stays shut for the whole first visit; on the second the jailer opens it and leads the hero
east along the corridor.
"""
import Castle_B1_Jail as jail
from roomgen import Room, properties

VENT = (4, 10)  # the air vent high in the north wall of the hero's cell


def layout():
    rows = list(jail.LAYOUT)
    r, c = jail.room.oy - 1 - VENT[1], jail.room.ox + VENT[0]
    rows[r] = rows[r][:c] + "v" + rows[r][c + 1:]
    return rows


class DarkJail(Room):
    """The jail's dim bluish dark; the torches give the light."""

    def tmj(self):
        m = super().tmj()
        m["properties"] += properties(AmbientLight=0.66, AmbientColor="#9aa4dc", PlayerLight=3.5,
                                      PlayerLightIntensity=0.3, PlayerLightColor="#d8dcff", PlayerLightOn=True)
        return m


room = DarkJail("Opening_Jail", layout(), origin=(jail.room.ox, jail.room.oy), legend=jail.LEGEND, music="B1")

room.character("_hero", "NakedHero", 4, 5.5)               # the hero's figure, second visit only
room.character("_soldier", "Jailer", 10.5, -1, "LEFT")     # the jailer, second visit only
room.character("_sigurd", "NakedFighter", -1.4, 5.8, "RIGHT")

room.spot("ベッド", "ベッドを調べる", 5, 7.5, 1, 1.5)
room.spot("通気口", "通気口を調べる", VENT[0], 9.8, 1, 0.8)
room.spot("つぼ", "つぼを調べる", 2, 8, 1, 1)
room.spot("牢屋の扉", "牢屋の扉を調べる", 4, 3, 1, 1, emotion="Question")

room.prop("_closedDoor", "DoorJail", 4.5, 3, "Closed")
room.prop("_openedDoor", "DoorJail", 4.5, 3, "Opened")
room.prop("_sigurdCellDoor", "DoorJail", -1.5, 3, "Closed")
room.prop("_leftCellDoor", "DoorJail", -7.5, 3, "Closed")
# Beds and pots block their own floor; the guard's barrels and crates stand in the corridor.
SOLID = [("_bedHero", "BedJail", 5, 7.6, 1, 1.4), ("_bedSigurd", "BedJail", -4, 7.6, 1, 1.4),
         ("_bedThief", "BedJail", -10, 7.6, 1, 1.4), ("_potHero", "Pot", 2.1, 8.1, 0.8, 0.6),
         ("_potSigurd", "Pot", 0.1, 8.1, 0.8, 0.6), ("_potThief", "Pot", -6.9, 8.1, 0.8, 0.6),
         ("_barrel_0", "Barrel", 21, 3.2, 1, 0.8), ("_crate_0", "Crate", 21, 2.1, 1, 0.8),
         ("_crate_1", "Crate", 16, 8.2, 1, 0.8), ("_barrel_1", "Barrel", -16, 2.2, 1, 0.8)]
for name, sprite, x, y, w, h in SOLID:
    room.obj(name, "Prop", x, y, w, h, Sprite=sprite, State="Default", Solid=True)
for i, (x, y) in enumerate(jail.TORCHES):
    room.obj("_torch_%d" % i, "Prop", x, y, Sprite="Torch", State="Lit", Light=4.5, LightIntensity=1.0,
             LightColor="#ffbf73", LightFlicker=0.15)

room.camera_point("_cameraPosition_0", 3.5, 4.0)
room.camera_point("_cameraPosition_1", 3.0, 4.0)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
