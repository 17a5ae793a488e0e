"""The tiles the second floor's rooms share (assets/maps/WORLD.md): the castle's floors, walls and
windows, the library's wooden floor, the church's red carpet, stairs and the dark outside.

    from Castle_2F_rooms import LEGEND
    room = Room("Castle_2F_DaijinsRoom", LAYOUT, origin=(7, 5), legend=LEGEND, music="Castle")

This module writes no map of its own.
"""
FLOOR, CARPET, WALL_TOP, WALL_FACE, WOOD = 0, 2, 8, 10, 60
STAIRS_DOWN, STAIRS_UP, DARK, WINDOW = 96, 97, 99, 103

# Legend
#   #  wall top (solid)     =  castle wall face (solid)   W  wall face with a window
#   X  the dark outside     .  castle floor               w  wooden floor
#   c  carpet               ^  stairs up                  v  stairs down
LEGEND = {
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
