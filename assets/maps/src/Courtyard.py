#!/usr/bin/env python3
"""Writes assets/maps/Courtyard.tmj: the courtyard in the fog, for free play and for the battle
with the monster (see assets/maps/WORLD.md). The layout is the courtyard's own
(courtyard_layout.py), the same place the opening shows.

    python3 assets/maps/src/Courtyard.py

Three levels, each reached only through its own doors: the ground floor round the fountain (the
great door to the hall, the pillar that hides the passage), the second-floor terrace (the church's
small door west, the right passage's east), the third-floor balcony (the great door to the 3F
passage) with the raised terrace west of it and its stair down to the church's back room.
"""
import courtyard_layout as court
from roomgen import Room

room = Room("Courtyard", court.LAYOUT, origin=(court.ORIGIN_X, court.ORIGIN_Y), legend=court.LEGEND,
            music="Courtyard")

# People: name, sprite, feet, facing, talk handler (None: nobody talks to them). The soldiers' letters
# are this room's own. I, J, K and L, the monster and the three adventurers are here only in the
# battle; the man in strange clothes waits on the 3F terrace only between the report to the minister
# and the meeting; N comes up from the rest room after the black pepper.
PEOPLE = [
    # the ground floor
    ("_oldMan", "OldMan", (-2.6, 0.6), "DOWN", "噴水前のおじいさんと会話"),
    ("_shounin_A", "Merchant", (6.5, -1.0), "LEFT", "酒売りの商人と会話"),
    ("_young_man", "YoungMan", (3.5, -4.5), "RIGHT", "男性_Aと会話"),
    ("_young_woman", "YoungWoman", (4.6, -4.5), "LEFT", "女性_Aと会話"),
    ("_lady_b", "Lady", (-6.5, -3.5), "RIGHT", "女性_Bと会話"),
    ("_soldier_A", "Soldier", (-1.6, 6.4), "DOWN", "兵士_Aと会話"),
    ("_soldier_E", "Soldier", (2.6, 6.4), "DOWN", "兵士_Eと会話"),
    ("_soldier_H", "Soldier", (-4.5, 4.2), "DOWN", "兵士_Hと会話"),
    ("_soldier_N", "Soldier", (9.5, 4.5), "LEFT", "兵士_Nと会話"),
    ("_chicken", "Chicken", (-16.0, -10.0), "RIGHT", "ニワトリと会話"),
    # the second-floor terrace
    ("_soldier_B", "Soldier", (-12.5, 14.2), "DOWN", "兵士_Bと会話"),
    ("_soldier_C", "Soldier", (16.5, 14.2), "LEFT", "兵士_Cと会話"),
    ("_soldier_D", "Soldier", (3.5, 13.4), "DOWN", "兵士_Dと会話"),
    # the third-floor balcony
    ("_soldier_F", "Soldier", (2.6, 26.4), "DOWN", "兵士_Fと会話"),
    ("_soldier_G", "Soldier", (-1.6, 22.6), "RIGHT", "兵士_Gと会話"),
    ("_soldier_M", "Soldier", (12.5, 24.0), "LEFT", "兵士_Mと会話"),
    ("_mysteriousMan", "MysteriousMan", (-12.5, 32.95), "RIGHT", None),
    # the battle
    ("_soldier_I", "Soldier", (-0.5, -4.0), "UP", None),
    ("_soldier_J", "Soldier", (-5.5, 0.5), "RIGHT", None),
    ("_soldier_K", "Soldier", (8.5, 2.0), "LEFT", None),
    ("_soldier_L", "Soldier", (-1.5, -5.0), "UP", None),
    ("_goblin", "Goblin", (4.5, -1.25), "DOWN", None),
    ("_rival_hero", "RivalHero", (3.4, -2.6), "UP", None),
    ("_rival_fighter", "RivalFighter", (3.0, 0.0), "RIGHT", None),
    ("_rival_witch", "RivalWitch", (3.6, 0.7), "RIGHT", None),
]

for name, sprite, (x, y), facing, handler in PEOPLE:
    room.character(name, sprite, x, y, facing)
    if handler:
        room.spot(handler.replace("と会話", ""), handler, x - 0.5, y, emotion="Talk", person=name)

# Doors onto the castle: name, sprite, door area, scene, arrival there, facing, the room's handler.
DOORS = [
    ("_bigDoor1F", "DoorBig", (-1, 8, 3, 2), "CASTLE_1F_CENTER", "CASTLE_1F_CENTER_ENTRANCE", "UP", "大扉1Fを開ける"),
    ("_smallDoorLeft2F", "DoorWood", (-16, 17, 1, 2), "CASTLE_2F_CHURCH", "CASTLE_2F_CHURCH_ENTRANCE", "UP", "小扉2F左を開ける"),
    ("_smallDoorRight2F", "DoorWood", (19, 20, 1, 2), "CASTLE_2F_RIGHT_PASSAGE", "CASTLE_2F_RIGHT_PASSAGE_ENTRANCE", "UP",
     "小扉2F右を開ける"),
    ("_bigDoor3F", "DoorBig", (-1, 28, 3, 2), "CASTLE_3F_CENTER_PASSAGE", "CASTLE_3F_CENTER_PASSAGE_ENTRANCE", "UP", "大扉3Fを開ける"),
]
for name, sprite, (x, y, w, h), scene, at, facing, handler in DOORS:
    # the hall and the church keep the castle tune, so the music fades as the player goes in
    room.door(name, x, y, w, h, to=scene, at=at, facing=facing, sprite=sprite, Handlers=handler,
              SeBeforeTransition="system_open_door", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=True)

# Walk-in ways: the stair down from the 3F terrace to the church's back room, and the hole in the
# pillar (open once the pickaxe has broken its wall).
sx, sy, sw, _ = court.STAIR_3F_LEFT
room.way("_leftDownStair3F", sx, sy - 0.3, sw, 1.3, to="CASTLE_2F_CHURCH_BACK_ROOM", at="CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR",
         facing="DOWN", SeBeforeTransition="system_stair", SeAfterTransition="", IsFadeOutBgm=True)
wx, wy = court.PILLAR_WALL
room.way("_pillarEntranceTransitionEvent", wx - 1, wy - 0.35, 2, 0.35, to="CASTLE_1F_INSIDE_THE_PILLAR",
         at="CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE", facing="DOWN", SeBeforeTransition="", SeAfterTransition="",
         IsFadeOutBgm=True)

# The 3F terrace where the man in strange clothes waits: stepping onto it starts the meeting.
room.area("_meetMysteriousManEvent", "MeetMysteriausManEvent", -14, 28, 10, 5.4)

# The fountain, still since the fog rose, and its look once the water runs again; the pillar's
# wall whole and broken; the wine merchant's barrels.
room.obj("_hunsui", "Prop", *court.FOUNTAIN_COLLIDER, Sprite="Fountain", State="Stopped", Solid=True)
room.obj("_hunsuiAfter", "Prop", *court.FOUNTAIN_COLLIDER, Sprite="Fountain", State="Play")
room.prop("_wallPreBroken", "Wall", *court.PILLAR_WALL, state="Whole")
room.prop("_wallBroken", "Wall", *court.PILLAR_WALL, state="Broken")
for name, sprite, x, y in (("_barrel_0", "Barrel", 7.6, -0.4), ("_barrel_1", "Barrel", 7.6, -1.6), ("_crate_0", "Crate", 5.6, 0.3)):
    room.obj(name, "Prop", x, y, Sprite=sprite, State="Default", Solid=True)
# The man's vanishing.
room.obj("_warpEffect_1", "Prop", -12.5, 32.6, Sprite="Warp", State="Play", Effect="Once")

room.camera_point("_mysteriousmanEvent1CameraPosition", -10.5, 31.5)
room.camera_point("_battleEventCameraPosition", 1.5, 0.5)
room.camera_point("_battleEventEndCameraPosition", 0.5, 17.5)
room.camera_bounds()

if __name__ == "__main__":
    room.write()
