#!/usr/bin/env python3
"""Writes assets/maps/Castle_B1_Jail.tmj: the jail under the castle (see assets/maps/WORLD.md).

    python3 assets/maps/src/Castle_B1_Jail.py

The layout is one character per tile, top row first (world y 12), left column first (world x -17).
World (0, 0) is the tile corner 17 columns from the left and 13 rows from the top.

Three cells open on a long corridor through barred fronts: the thief's cell (west, x -10..-6),
Sigurd's (middle, x -4..0) and the cell the hero was kept in (east, x 2..6). The corridor runs
west to the passage towards the first underground room, east past the rest-room door to the
guard's post and the stairs up to the ground floor.
"""
import json
import os

ORIGIN_X, ORIGIN_Y = 17, 13

# Legend
#   X  the dark outside (solid)     #  wall top (solid)         =  wall face (solid)
#   .  dungeon floor                ,  cracked dungeon floor    b  jail bars (solid)
#   d  Sigurd's cell door (floor; the room script blocks it while the door is shut)
#   D  the other cell doors (floor under the door prop, blocked)
#   v  wall face with the air vent  ^  stairs up (on dungeon floor)
#   r  wall face behind the rest-room door (the door is a prop)
LAYOUT = [
    # x -17 ... -11     -5    1     7       15       23
    "XXXXXX###################XXXXXXX########X",  # y 12
    "XXXXXX#=====#=====#=====#XXXXXXX#======#X",  # y 11
    "XXXXXX#=====#==v==#=====#XXXXXXX#======#X",  # y 10
    "XXXXXX#.....#.....#.....#XXXXXXX#....^^#X",  # y 9
    "XXXXXX#.....#.....#.....#XXXXXXX#....^^#X",  # y 8
    "XXXXXX#...,.#.....#..,..#XXXXXXX#....^^#X",  # y 7
    "XXXXXX#.....#.,...#.....#XXXXXXX#......#X",  # y 6
    "#######.....#.....#.....#XXXXXXX#......#X",  # y 5
    "#=====#.....#.....#.....#########......#X",  # y 4
    "#=====#bbDbb#bbdbb#bbDbb#=======#...,..#X",  # y 3
    "#.......................=====r==#......#X",  # y 2
    "#......................................#X",  # y 1
    "..........,.......................,....#X",  # y 0
    "...............,.......................#X",  # y -1
    "......,..................,.............#X",  # y -2
    "#...........................,..........#X",  # y -3
    "########################################X",  # y -4
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",  # y -5
]
WIDTH, HEIGHT = len(LAYOUT[0]), len(LAYOUT)
assert all(len(r) == WIDTH for r in LAYOUT), [len(r) for r in LAYOUT]

# Terrain tile ids (assets/maps/README.md); gid = id + 1 with the tileset at firstgid 1.
FLOOR, WALL_TOP, WALL_FACE, BARS, OUTSIDE, WINDOW, CRACKED, STAIRS_UP = 62, 8, 10, 98, 99, 103, 105, 97


def gid(tile):
    return tile + 1


def layers():
    floor, ground, walls, deco, collision = ([0] * (WIDTH * HEIGHT) for _ in range(5))
    for r, row in enumerate(LAYOUT):
        for c, ch in enumerate(row):
            i = r * WIDTH + c
            if ch in ".,dD^":
                floor[i] = gid(FLOOR)
            if ch == ",":
                ground[i] = gid(CRACKED)
            if ch == "^":
                ground[i] = gid(STAIRS_UP)
            if ch == "D":
                collision[i] = gid(BARS)
            if ch == "X":
                walls[i] = gid(OUTSIDE)
            if ch == "#":
                walls[i] = gid(WALL_TOP)
            if ch in "=vr":
                walls[i] = gid(WALL_FACE)
            if ch == "v":
                deco[i] = gid(WINDOW)
            if ch == "b":
                floor[i] = gid(FLOOR)
                walls[i] = gid(BARS)
    return floor, ground, walls, deco, collision


def px(x, y):
    """World (x, y) to Tiled pixels."""
    return (x + ORIGIN_X) * 16, (ORIGIN_Y - y) * 16


_next_id = [1]


def obj(name, type_, x, y, w=0, h=0, **props):
    """A point (w = h = 0) at world (x, y), or a rectangle whose bottom-left corner is (x, y)."""
    o = {"id": _next_id[0], "name": name, "type": type_, "rotation": 0, "visible": True}
    _next_id[0] += 1
    if w == 0 and h == 0:
        X, Y = px(x, y)
        o.update(x=X, y=Y, width=0, height=0, point=True)
    else:
        X, Y = px(x, y + h)
        o.update(x=X, y=Y, width=w * 16, height=h * 16)
    kinds = {bool: "bool", int: "int", float: "float", str: "string"}
    if props:
        o["properties"] = [{"name": k, "type": kinds[type(v)], "value": v} for k, v in sorted(props.items())]
    return o


def character(name, template, x, y, direction="DOWN"):
    return obj(name, "Character", x, y, Template=template, Direction=direction, Status="IDLE")


def spot(name, handlers, x, y, w=1, h=1, emotion="None", person=None):
    p = {"Handlers": handlers, "EmotionType": emotion}
    if person:
        p["Character"] = person
    return obj(name, "SearchEvent", x, y, w, h, **p)


def way(name, x, y, w, h, scene, position, direction, **extra):
    """A walk-in way out: its area, the scene it leads to and the arrival point there."""
    return obj(name, "TransitionEvent", x, y, w, h, TargetScene=scene, TargetPosition=position,
               InitialDirection=direction, **extra)


CHARACTERS = [
    character("_soldier", "Jailer", -1.5, 1.6, "UP"),          # the jailer, before Sigurd's cell
    character("_entranceSoldier", "Soldier", 19.5, 6.3),       # the guard before the stairs
    character("_touzoku", "Thief", -8.5, 6.5),                 # the thief in the west cell
]

EVENTS = [
    spot("_sigurdDoorEvent", "シグルドの牢屋の扉を調べる", -2, 3, emotion="Question"),
    spot("右の牢屋の扉", "右の牢屋の扉を調べる", 4, 3),
    spot("左の牢屋の扉", "左の牢屋の扉を調べる", -8, 3, emotion="Talk"),
    spot("_keySearchEvent", "カギを調べる", 0, 2, 1, 2, emotion="Question"),
    spot("ベッド", "ベッドを調べる", -4, 7.5, 1, 1.5),
    spot("つぼ", "つぼを調べる", 0, 8, 1, 1),
    spot("通気口", "通気口を調べる", -2, 9.8, 1, 0.8),
    spot("階段前の兵士", "階段前の兵士に話しかける", 19, 6, emotion="Talk", person="_entranceSoldier"),
    spot("休憩室の扉", "休憩室の扉を調べる", 12, 2, emotion="Question"),
    obj("_foundBySoldierReachingEvent", "ReachingEvent", 16.2, -3, 5.8, 8.5, Handlers="FoundBySoldier"),
    # The ways on keep their real targets; each has a closed twin of the same size that the room
    # script switches on while the room beyond is not in the game (see WORLD.md).
    way("_leftRoad", -17, -2, 0.6, 3, "CASTLE_B1_ROOM_1", "CASTLE_B1_ROOM_1_RIGHT_ROAD", "LEFT"),
    obj("_leftRoadClosed", "ReachingEvent", -17, -2, 0.6, 3, Handlers="左の通路へ進む"),
    way("_upStair", 20.4, 7, 1.6, 3, "CASTLE_1F_RIGHT", "CASTLE_1F_RIGHT_DOWN_STAIR", "UP",
        SeBeforeTransition="system_stair", IsFadeOutBgm=True),
    obj("_upStairClosed", "ReachingEvent", 20.4, 7, 1.6, 3, Handlers="上り階段を上る"),
    obj("_restRoomDoor", "DoorEvent", 12, 2, 1, 1, TargetScene="CASTLE_B1_REST_ROOM",
        TargetPosition="CASTLE_B1_REST_ROOM_ENTRANCE", InitialDirection="UP", Sprite="DoorWood",
        SeBeforeTransition="system_open_wood_door0", SeAfterTransition="system_close_wood_door0", IsFadeOutBgm=False),
]

OBJECTS = [
    obj("_key", "Prop", 0.5, 2.3, Sprite="Key", State="Default"),
    obj("_closedDoor", "Prop", -1.5, 3, Sprite="DoorJail", State="Closed"),
    obj("_openedDoor", "Prop", -1.5, 3, Sprite="DoorJail", State="Opened"),
    obj("_leftCellDoor", "Prop", -7.5, 3, Sprite="DoorJail", State="Closed"),
    obj("_rightCellDoor", "Prop", 4.5, 3, Sprite="DoorJail", State="Closed"),
    # beds, pots and the guard's things (Markers with a Frame: single pictures the room script puts up)
    obj("_bedSigurd", "Marker", -3.5, 7.6, Frame="bed_jail"),
    obj("_bedThief", "Marker", -9.5, 7.6, Frame="bed_jail"),
    obj("_bedHero", "Marker", 5.5, 7.6, Frame="bed_jail"),
    obj("_pot", "Prop", 0.5, 8.1, Sprite="Pot", State="Default"),
    obj("_potThief", "Prop", -6.5, 8.1, Sprite="Pot", State="Default"),
    obj("_potHero", "Prop", 2.5, 8.1, Sprite="Pot", State="Broken"),
    obj("_barrel_0", "Marker", 21.5, 3.2, Frame="barrel"),
    obj("_crate_0", "Marker", 21.5, 2.1, Frame="crate"),
    obj("_crate_1", "Marker", 16.5, 8.2, Frame="crate"),
    obj("_barrel_1", "Marker", -15.5, 2.2, Frame="barrel"),
    obj("_skeleton", "Marker", 5.5, -2.6, Frame="skeleton"),
    obj("_bedCollider", "Collider", -4, 7.6, 1, 1.4),
    obj("_bedThiefCollider", "Collider", -10, 7.6, 1, 1.4),
    obj("_bedHeroCollider", "Collider", 5, 7.6, 1, 1.4),
    obj("_potCollider", "Collider", 0.1, 8.1, 0.8, 0.6),
    obj("_potThiefCollider", "Collider", -6.9, 8.1, 0.8, 0.6),
    obj("_potHeroCollider", "Collider", 2.1, 8.1, 0.8, 0.6),
    obj("_guardThingsCollider", "Collider", 21, 1.6, 1, 2.2),
    obj("_crateCollider", "Collider", 16, 8.2, 1, 0.8),
    obj("_barrelCollider", "Collider", -16, 2.2, 1, 0.8),
]

# Torches on the wall faces; the room script lights them.
TORCHES = [(-14.5, 3.9), (-7.5, 10.6), (-2.5, 10.6), (4.5, 10.6), (9.5, 2.9), (14.5, 2.9), (17.5, 10.6), (-7.5, -3.6),
           (4.5, -3.6), (17.5, -3.6)]
OBJECTS += [obj("_torch_%d" % i, "Prop", x, y, Sprite="Torch", State="Lit") for i, (x, y) in enumerate(TORCHES)]

CAMERA = [
    obj("_monsterEventCameraPosition", "CameraPoint", 0.5, 4.0),
    obj("CameraBounds", "CameraBounds", -17, -5, WIDTH, HEIGHT),
]


def tile_layer(lid, name, data, **extra):
    layer = {"id": lid, "name": name, "type": "tilelayer", "width": WIDTH, "height": HEIGHT, "x": 0, "y": 0,
             "opacity": 1, "visible": True, "data": data}
    layer.update(extra)
    return layer


def object_layer(lid, name, objects):
    return {"id": lid, "name": name, "type": "objectgroup", "draworder": "topdown", "x": 0, "y": 0,
            "opacity": 1, "visible": True, "objects": objects}


def main():
    floor, ground, walls, deco, collision = layers()
    above = [0] * (WIDTH * HEIGHT)
    m = {
        "compressionlevel": -1, "width": WIDTH, "height": HEIGHT, "infinite": False,
        "orientation": "orthogonal", "renderorder": "right-down", "tiledversion": "1.8.2",
        "tilewidth": 16, "tileheight": 16, "type": "map", "version": "1.8",
        "properties": [{"name": "Music", "type": "string", "value": "B1"},
                       {"name": "originX", "type": "int", "value": ORIGIN_X},
                       {"name": "originY", "type": "int", "value": ORIGIN_Y}],
        "tilesets": [{"firstgid": 1, "source": "tilesets/terrain.tsj"}],
        "layers": [
            tile_layer(1, "Floor", floor),
            tile_layer(2, "Ground", ground),
            tile_layer(3, "Walls", walls),
            tile_layer(4, "Decoration", deco),
            tile_layer(5, "Above", above, properties=[{"name": "above", "type": "bool", "value": True}]),
            tile_layer(6, "Collision", collision, visible=False),
            object_layer(7, "Characters", CHARACTERS),
            object_layer(8, "Events", EVENTS),
            object_layer(9, "Objects", OBJECTS),
            object_layer(10, "Camera", CAMERA),
        ],
        "nextlayerid": 11, "nextobjectid": _next_id[0],
    }
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Castle_B1_Jail.tmj")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(m, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
