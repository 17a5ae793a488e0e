#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_Room_2.tmj: the dark vault at the end of the drained channel
(WORLD.md).

    python3 assets/maps/src/Castle_B1_Room_2.py

A vault of old stone, 12 x 13 tiles, reached from the big underground room by the tunnel in its
south wall (x 5..8). The slime waits in the middle of the north half. In the north wall a rusted
iron door (x 6..7) closes a small cell (x 4..9, y 1..3) where a soldier's bones lie beside the
note he wrote in his blood.
"""
from underground_maps import Underground, DARK

LAYOUT = [
    # x 0 ... 13
    "XXX########XXX",  # y 4
    "XXX#======#XXX",  # y 3
    "XXX#......#XXX",  # y 2
    "XXX#..,...#XXX",  # y 1
    "######.#######",  # y 0
    "#=====.======#",  # y -1
    "#=====.======#",  # y -2
    "#............#",  # y -3
    "#...,........#",  # y -4
    "#............#",  # y -5
    "#........,...#",  # y -6
    "#............#",  # y -7
    "#............#",  # y -8
    "#..,.........#",  # y -9
    "#............#",  # y -10
    "#.......,....#",  # y -11
    "#............#",  # y -12
    "#............#",  # y -13
    "#............#",  # y -14
    "#####cccc#####",  # y -15
    "XXXXXccccXXXXX",  # y -16
]
m = Underground("Castle_B1_Room_2", LAYOUT, (0, 5), properties=DARK)

CHARACTERS = [
    m.obj("_hero", "Character", 6.5, -13.75, Template="Hero", Direction="UP", Status="IDLE", Light=5.0,
          LightColor="#ffc070", LightFlicker=0.12, LightOn=False),  # he carries the party's torch
    m.character("_fighter", "Fighter", 5.5, -14.5, "UP"),
    m.character("_witch", "Witch", 7.5, -14.5, "UP"),
]

EVENTS = [
    m.spot("_doorEvent", "扉を調べる", 6, -2, 1, 1, emotion="Question"),
    m.spot("ガイコツ", "ガイコツを調べる", 6, 1, 2, 1.2, emotion="Question"),
    m.way("_exit", 5, -16, 4, 0.6, "CASTLE_B1_ROOM_1", "CASTLE_B1_ROOM_1_UP_ROAD", "DOWN"),
]

OBJECTS = [
    m.prop("_closedDoor", "DoorIron", 6, -2, "Closed", w=1, h=2, Solid=True),
    m.prop("_openedDoor", "DoorIron", 6.5, -2, "Opened"),
    m.prop("_slime", "Slime", 6.5, -5.5, "WalkDown"),
    m.prop("_powerUpEffect", "PowerUp", 6.5, -5.6, "Loop", Effect="Loop"),
    m.prop("_magicCircle", "MagicCircle", 7.5, -9.1, "Loop", Effect="Loop", Light=2.5, LightColor="#ff9060"),
    m.prop("_fire_0", "Fire", 6.5, -5.6, "Play", Effect="Once", Light=3.0, LightColor="#ff9040"),
    m.prop("_fire_1", "Fire", 5.8, -5.2, "Play", Effect="Once", Light=3.0, LightColor="#ff9040"),
    m.prop("_fire_2", "Fire", 7.2, -5.9, "Play", Effect="Once", Light=3.0, LightColor="#ff9040"),
    m.prop("_skeleton", "Skeleton", 6.4, 1.2, w=1.2, h=0.6, Solid=True),
]

m.camera_bounds()
m.write()
