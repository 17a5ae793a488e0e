#!/usr/bin/env python3
"""Writes assets/maps/Castle_1F_KingsThrone.tmj: the throne room north of the centre hall, where the
king and the minister praise the hero and the fighter after the courtyard battle (see
assets/maps/WORLD.md). The layout is the throne room's own (kings_throne_layout.py), the room the
opening shows.

    python3 assets/maps/src/Castle_1F_KingsThrone.py

The king and the minister are here only for the praise: the rest of the time they are in their
own rooms upstairs, so the throne stands empty in free play.
"""
import kings_throne_layout as throne
from roomgen import Room

room = Room("Castle_1F_KingsThrone", throne.LAYOUT, origin=(throne.ORIGIN_X, throne.ORIGIN_Y), legend=throne.LEGEND,
            music="Castle")

room.character("_king", "King", 0.5, 2.7)
room.character("_daijin", "Minister", -1.6, 1.8, "RIGHT")
room.character("_fighter", "Fighter", 1.25, 1.0, "UP")

room.obj("_throne", "Prop", *throne.THRONE_COLLIDER, Sprite="Throne", State="Default", Solid=True)
for i, (x, y) in enumerate(throne.TORCHES):
    room.prop("_torch_%d" % i, "Torch", x, y, state="Lit")

x, y, w, h = throne.WAY_OUT
room.way("_exit", x, y, w, h, to="CASTLE_1F_CENTER", at="CASTLE_1F_CENTER_BACK_ROAD", facing="DOWN",
         SeBeforeTransition="", SeAfterTransition="", IsFadeOutBgm=False)
room.camera_point("_cameraPosition", 0.5, 0.5)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
