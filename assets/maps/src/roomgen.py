"""Writes a room's map (assets/maps/<Scene>.tmj) from a layout, a legend and the room's objects.
Every room's generator in this folder is a small script on top of this module:

    from roomgen import Room
    room = Room("Castle_B1_RestRoom", LAYOUT, origin=(7, 5), legend=LEGEND, music="B1")
    room.character("_guard", "Soldier", 4.5, 0.1)
    room.spot("兵士", "兵士と話す", 4, -0.9, 1, 1.6, emotion="Talk", person="_guard")
    room.way("_exit", -0.5, -8, 1, 0.6, to="CASTLE_B1_JAIL", at="CASTLE_B1_REST_ROOM_DOOR", facing="DOWN")
    room.camera_bounds()
    room.write()

    python3 assets/maps/src/Castle_B1_RestRoom.py [--out FOLDER]

Coordinates are world units (one tile); an area is given by its bottom-left corner and its size,
a point by itself. The layout is one character per tile, top row first, left column first; world
(0, 0) is the tile corner `origin` = (columns from the left, rows from the top). The legend maps
each layout character to the tiles it puts on the tile layers ("Floor", "Ground", "Walls",
"Decoration", "Above", "Collision"); a tile given as (tile, rows) is drawn that many rows away
(-1: the row above), as a pillar's top is. Tile numbers are those of the terrain tileset
(assets/maps/README.md), counted from 0.

Objects go to the object layer of their kind (Characters, Events, Objects, Camera) in the order
they are added, and are numbered in that order too.
"""
import json
import os
import re
import sys

TILE = 16
TILE_LAYERS = ("Floor", "Ground", "Walls", "Decoration", "Above", "Collision")
OBJECT_LAYERS = {
    "Character": "Characters",
    "SearchEvent": "Events", "ReachingEvent": "Events", "NpcReachingEvent": "Events",
    "DoorEvent": "Events", "TransitionEvent": "Events",
    "Prop": "Objects", "Marker": "Objects", "Collider": "Objects",
    "CameraPoint": "Camera", "CameraBounds": "Camera",
}
KINDS = {bool: "bool", int: "int", float: "float", str: "string"}

# The castle's tiles (terrain sheet numbers) and the legend its rooms share (assets/maps/WORLD.md):
#   #  wall top (solid)     =  castle wall face (solid)   W  wall face with a window
#   X  the dark outside     .  castle floor               w  wooden floor
#   c  carpet               ^  stairs up                  v  stairs down
FLOOR, CARPET, WALL_TOP, WALL_FACE, WOOD = 0, 2, 8, 10, 60
STAIRS_DOWN, STAIRS_UP, DARK, PILLAR_TOP, PILLAR, WINDOW = 96, 97, 99, 100, 101, 103
CASTLE_LEGEND = {
    "X": {"Floor": DARK},
    "#": {"Floor": FLOOR, "Walls": WALL_TOP},
    "=": {"Floor": FLOOR, "Walls": WALL_FACE},
    "W": {"Floor": FLOOR, "Walls": WALL_FACE, "Decoration": WINDOW},
    ".": {"Floor": FLOOR},
    "w": {"Floor": WOOD},
    "c": {"Floor": FLOOR, "Ground": CARPET},
    "^": {"Floor": FLOOR, "Ground": STAIRS_UP},
    "v": {"Floor": FLOOR, "Ground": STAIRS_DOWN},
}


def properties(**props):
    """Tiled's custom properties, sorted by name."""
    return [{"name": k, "type": KINDS[type(v)], "value": v} for k, v in sorted(props.items())]


class Room:
    def __init__(self, name, layout, origin, legend, music="", tileset="tilesets/terrain.tsj", properties=None):
        """properties: more map properties, e.g. {"AmbientLight": 0.2, "PlayerLight": 5.0} (README.md)."""
        self.name, self.layout, self.legend, self.music, self.tileset = name, layout, legend, music, tileset
        self.map_properties = properties or {}
        self.ox, self.oy = origin
        self.width, self.height = len(layout[0]), len(layout)
        bad = [(r, len(row)) for r, row in enumerate(layout) if len(row) != self.width]
        assert not bad, "%s: rows of another width (row, width): %s" % (name, bad)
        unknown = sorted({ch for row in layout for ch in row} - set(legend))
        assert not unknown, "%s: layout characters missing from the legend: %s" % (name, unknown)
        self._next_id = 1
        self._objects = {}        # layer name -> objects, in the order added
        self._extra_layers = []   # (name, {(x, y): tile}, props): tile layers drawn by a renderer of their own

    # --- coordinates ---------------------------------------------------------------------------
    def px(self, x, y):
        """World (x, y) to Tiled pixels."""
        return (x + self.ox) * TILE, (self.oy - y) * TILE

    def cell(self, x, y):
        """The layout index of the tile whose bottom-left corner is world (x, y)."""
        return (self.oy - 1 - y) * self.width + (x + self.ox)

    # --- objects -------------------------------------------------------------------------------
    def obj(self, name, type_, x, y, w=0, h=0, **props):
        """A point (w = h = 0) at world (x, y), or an area whose bottom-left corner is (x, y)."""
        o = {"id": self._next_id, "name": name, "type": type_, "rotation": 0, "visible": True}
        self._next_id += 1
        if w == 0 and h == 0:
            X, Y = self.px(x, y)
            o.update(x=X, y=Y, width=0, height=0, point=True)
        else:
            X, Y = self.px(x, y + h)
            o.update(x=X, y=Y, width=w * TILE, height=h * TILE)
        if props:
            o["properties"] = properties(**props)
        self._objects.setdefault(OBJECT_LAYERS.get(type_, "Objects"), []).append(o)
        return o

    def character(self, name, template, x, y, direction="DOWN", status="IDLE"):
        """A person standing with its feet at (x, y)."""
        return self.obj(name, "Character", x, y, Template=template, Direction=direction, Status=status)

    def spot(self, name, handlers, x, y, w=1, h=1, emotion="None", person=None):
        """A search spot: searching while facing it runs the handlers (names joined by ",");
        `person`: the character it belongs to (it moves with them, and they turn to the player)."""
        p = {"Handlers": handlers, "EmotionType": emotion}
        if person:
            p["Character"] = person
        return self.obj(name, "SearchEvent", x, y, w, h, **p)

    def area(self, name, handlers, x, y, w, h, npc=False):
        """A reaching area: walking in (or, with npc, a person walking in) runs the handlers."""
        return self.obj(name, "NpcReachingEvent" if npc else "ReachingEvent", x, y, w, h, Handlers=handlers)

    def way(self, name, x, y, w, h, to, at, facing, **extra):
        """A walk-in way out: its area, the scene it leads to (`TargetScene` name), the arrival
        point there (`TargetPosition` name) and the facing on arrival. Extra: SeBeforeTransition,
        SeAfterTransition, IsFadeOutBgm, and for a way to a room not built yet ClosedLine, BackStep."""
        return self.obj(name, "TransitionEvent", x, y, w, h, TargetScene=to, TargetPosition=at,
                        InitialDirection=facing, **extra)

    def door(self, name, x, y, w, h, to, at, facing, sprite, **extra):
        """A door leading out, drawn with `sprite` (its states "Closed" and "Open")."""
        return self.obj(name, "DoorEvent", x, y, w, h, TargetScene=to, TargetPosition=at, InitialDirection=facing,
                        Sprite=sprite, **extra)

    def prop(self, name, sprite, x, y, state="Default", **extra):
        """Extra: Solid, Effect ("Once", "Loop"), Light, LightIntensity, LightColor, LightFlicker, LightOn."""
        return self.obj(name, "Prop", x, y, Sprite=sprite, State=state, **extra)

    def marker(self, name, x, y, **props):
        return self.obj(name, "Marker", x, y, **props)

    def collider(self, name, x, y, w, h, **extra):
        """A named collider is switchable by its name (SetCollider); extra: Enabled."""
        return self.obj(name, "Collider", x, y, w, h, **extra)

    def camera_point(self, name, x, y):
        return self.obj(name, "CameraPoint", x, y)

    def camera_bounds(self, x=None, y=None, w=None, h=None):
        """The camera's bounds; by default the whole map."""
        if x is None:
            x, y, w, h = -self.ox, self.oy - self.height, self.width, self.height
        return self.obj("CameraBounds", "CameraBounds", x, y, w, h)

    # --- tiles ---------------------------------------------------------------------------------
    def layer(self, name, tiles, **props):
        """A tile layer drawn by a renderer of its own on the child object `name` (a bridge, water),
        between the ground and the walls: tiles maps world cells (x, y) to tile numbers."""
        self._extra_layers.append((name, tiles, props))

    def tile_layers(self):
        n = self.width * self.height
        data = {name: [0] * n for name in TILE_LAYERS}
        for r, row in enumerate(self.layout):
            for c, ch in enumerate(row):
                for layer, tile in self.legend[ch].items():
                    rows = 0
                    if isinstance(tile, tuple):
                        tile, rows = tile
                    rr = r + rows
                    if 0 <= rr < self.height:
                        data[layer][rr * self.width + c] = tile + 1
        return data

    # --- output --------------------------------------------------------------------------------
    def tmj(self):
        n = self.width * self.height
        data = self.tile_layers()
        layers = []

        def tile_layer(name, cells, **extra):
            layer = {"id": len(layers) + 1, "name": name, "type": "tilelayer", "width": self.width, "height": self.height,
                     "x": 0, "y": 0, "opacity": 1, "visible": True, "data": cells}
            layer.update(extra)
            layers.append(layer)

        tile_layer("Floor", data["Floor"])
        tile_layer("Ground", data["Ground"])
        for name, tiles, props in self._extra_layers:
            cells = [0] * n
            for (x, y), t in tiles.items():
                cells[self.cell(x, y)] = t + 1
            tile_layer(name, cells, properties=[{"name": "object", "type": "string", "value": name}] + properties(**props))
        tile_layer("Walls", data["Walls"])
        tile_layer("Decoration", data["Decoration"])
        tile_layer("Above", data["Above"], properties=[{"name": "above", "type": "bool", "value": True}])
        tile_layer("Collision", data["Collision"], visible=False)
        for name in ("Characters", "Events", "Objects", "Camera"):
            layers.append({"id": len(layers) + 1, "name": name, "type": "objectgroup", "draworder": "topdown", "x": 0,
                           "y": 0, "opacity": 1, "visible": True, "objects": self._objects.get(name, [])})
        return {
            "compressionlevel": -1, "width": self.width, "height": self.height, "infinite": False,
            "orientation": "orthogonal", "renderorder": "right-down", "tiledversion": "1.8.2",
            "tilewidth": TILE, "tileheight": TILE, "type": "map", "version": "1.8",
            "properties": [{"name": "Music", "type": "string", "value": self.music},
                           {"name": "originX", "type": "int", "value": self.ox},
                           {"name": "originY", "type": "int", "value": self.oy}] + properties(**self.map_properties),
            "tilesets": [{"firstgid": 1, "source": self.tileset}],
            "layers": layers,
            "nextlayerid": len(layers) + 1, "nextobjectid": self._next_id,
        }

    def write(self):
        """Writes <name>.tmj into assets/maps, or into the folder given by --out FOLDER."""
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        if "--out" in sys.argv:
            folder = sys.argv[sys.argv.index("--out") + 1]
        text = json.dumps(self.tmj(), ensure_ascii=False, indent=1)
        # A layer's tiles one row of the map to a line (a tile a line made the maps, which ship,
        # three times the size they need to be); Tiled reads either.
        def tile_rows(match):
            indent, tiles, closing = match.group(1), match.group(2).replace(",", " ").split(), match.group(3)
            lines = [",".join(tiles[i:i + self.width]) for i in range(0, len(tiles), self.width)]
            return '"data": [\n' + ",\n".join(indent + line for line in lines) + "\n" + closing + "]"
        text = re.sub(r'"data": \[\n( *)([0-9]+(?:,\n *[0-9]+)*)\n( *)\]', tile_rows, text)
        with open(os.path.join(folder, self.name + ".tmj"), "w", encoding="utf-8") as f:
            f.write(text + "\n")
