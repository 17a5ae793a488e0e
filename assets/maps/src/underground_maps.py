"""What the maps of the underground rooms share (the rest room, the big room, the power room, the
vault and the pillar's stairway), on top of roomgen: the terrain legend, the torches and the props
that carry a light, block the way or play as an effect. See assets/maps/WORLD.md.

Legend (every underground layout)
  X  the dark outside (solid)        #  wall top (solid)        =  wall face (solid)
  .  dungeon floor                   ,  cracked dungeon floor   ^  stairs up   v  stairs down
  o  castle floor (the pillar)       c  dungeon floor of a tunnel mouth
  ~  the channel's bed: dungeon floor (its water is a layer of its own over it)
"""
from roomgen import Room

FLOOR, WALL_TOP, WALL_FACE, OUTSIDE, CRACKED, STAIRS_UP, STAIRS_DOWN = 62, 8, 10, 99, 109, 97, 96
WATER, WOOD, CASTLE_FLOOR = 48, 60, 0

LEGEND = {
    "X": {"Walls": OUTSIDE},
    "#": {"Walls": WALL_TOP},
    "=": {"Walls": WALL_FACE},
    ".": {"Floor": FLOOR},
    ",": {"Floor": FLOOR, "Ground": CRACKED},
    "^": {"Floor": FLOOR, "Ground": STAIRS_UP},
    "v": {"Floor": FLOOR, "Ground": STAIRS_DOWN},
    "c": {"Floor": FLOOR},
    "~": {"Floor": FLOOR},
    "o": {"Floor": CASTLE_FLOOR},
}

# A dark room: its own faint blue, and the torch the player carries once he has one (switched on
# by the room script).
DARK = {"AmbientLight": 0.2, "AmbientColor": "#6070b0",
        "PlayerLight": 4.5, "PlayerLightIntensity": 0.4, "PlayerLightColor": "#ffc070",
        "PlayerLightFlicker": 0.12, "PlayerLightOn": False}
TORCH_LIGHT = {"Light": 4.0, "LightIntensity": 0.45, "LightColor": "#ffb060", "LightFlicker": 0.15}


class Underground(Room):
    def __init__(self, name, layout, origin, properties=None):
        super().__init__(name, layout, origin, LEGEND, music="B1", properties=properties)

    def prop(self, name, sprite, x, y, state="Default", w=0, h=0, **props):
        """A sprite standing at (x, y), or over the area from (x, y); props: Solid, Effect, Light..."""
        return self.obj(name, "Prop", x, y, w, h, Sprite=sprite, State=state, **props)

    def torch(self, name, x, y, state="Lit"):
        """A wall torch with its warm flickering light."""
        return self.prop(name, "Torch", x, y, state, **TORCH_LIGHT)
