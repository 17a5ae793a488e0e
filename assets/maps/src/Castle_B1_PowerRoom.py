#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_PowerRoom.tmj: the machine room behind the iron door (WORLD.md).

    python3 assets/maps/src/Castle_B1_PowerRoom.py

A dark room, 12 x 8 tiles of floor, entered from the big underground room by the iron door in its
south wall (x -0.5..0.5). The castle's water machines stand against the north wall in its corners, the
power switch's lever beside the western one; in the middle the drain switch's box between its
two signs. Pipes
run along the walls; a broken pot lies in the south-west corner. No lamp burns here: only the
torch the player carries lights it.
"""
from underground_maps import Underground, DARK

LAYOUT = [
    # x -7 ... 6
    "##############",  # y 4
    "#============#",  # y 3
    "#============#",  # y 2
    "#............#",  # y 1
    "#............#",  # y 0
    "#.....,......#",  # y -1
    "#............#",  # y -2
    "#..........,.#",  # y -3
    "#............#",  # y -4
    "#...,........#",  # y -5
    "#............#",  # y -6
    "######..######",  # y -7  the doorway (blocked; the door is searched)
    "XXXXXX..XXXXXX",  # y -8
]
m = Underground("Castle_B1_PowerRoom", LAYOUT, (7, 5), properties=DARK)

EVENTS = [
    m.spot("動力スイッチ", "動力スイッチを調べる", -4, 1.8, 1, 0.8, emotion="Question"),
    m.spot("排水スイッチ", "排水スイッチを調べる", 0, 1.8, 1, 0.8, emotion="Question"),
    m.spot("看板_1", "看板_1を調べる", -1, 1.8, 1, 0.8),
    m.spot("看板_2", "看板_2を調べる", 1, 1.8, 1, 0.8),
    m.spot("壊れたつぼ", "壊れたつぼを調べる", -6, -6, 1, 1),
    m.obj("_door", "DoorEvent", -0.5, -7, 1, 1, TargetScene="CASTLE_B1_ROOM_1", TargetPosition="CASTLE_B1_POWER_ROOM_DOOR",
          InitialDirection="DOWN", Sprite="DoorIron", SeBeforeTransition="system_open_wood_door0",
          SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False),
]

OBJECTS = [
    m.prop("_powerSwitch", "Lever", -3.5, 2.2, "Off"),
    m.prop("_drainageSwitch", "Switch", 0.5, 2.2, "Off"),
    m.prop("_notice_1", "Poster", -0.5, 2.2),
    m.prop("_notice_2", "Poster", 1.5, 2.2),
    m.prop("_pot", "Pot", -6, -5.9, "Broken", w=1, h=0.6, Solid=True),
    m.prop("_machine_0", "Machine", -6.5, 0.6, w=2, h=1.2, Solid=True),
    m.prop("_machine_1", "Machine", 4, 0.6, w=2, h=1.2, Solid=True),
    m.prop("_pipe_0", "Pipe", -7, -2, w=0.8, h=1, Solid=True),
    m.prop("_pipe_1", "Pipe", 6.2, -2, w=0.8, h=1, Solid=True),
    m.collider("", -1, -8, 2, 1.45),  # the doorway
]

m.camera_bounds()
m.write()
