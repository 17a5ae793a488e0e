#pragma once
// From a neighbour mask to the piece of an autotile block.
//
// An autotile block is 2 x 3 tiles of the tileset image (32 x 48 pixels at 16-pixel tiles):
//
//   +--------+--------+
//   | kind   | inner  |   kind: the tile the map is painted with (what the editor shows)
//   | tile   | corners|   inner corners: each quarter is the corner where the two sides continue
//   +--------+--------+                  but the diagonal does not
//   |                 |
//   |   a 2 x 2       |   the 2 x 2 island: its four corners are the outer corners, its border the
//   |   island        |   edges, its middle the filled inside
//   +-----------------+
//
// A piece is put together from four 8 x 8 quarters; each quarter looks at two sides and the
// diagonal between them in the mask (bit values: 1 up-right, 2 up, 4 up-left, 8 right, 16 left,
// 32 down-right, 64 down, 128 down-left).
#include <cstdint>

#include "engine/tiles/TileMap.hpp"

namespace ke {

enum class PieceStyle {
    Blob,       // sides and corners: outer corners, edges, inner corners, inside
    NoCorners,  // sides only; where two sides continue the quarter is inside (roofs, house walls)
    Columns,    // left and right only; up and down always continue (waterfalls)
    Whole,      // the kind tile itself whatever the mask
};

enum class Quarter : uint8_t { Outer, Horizontal, Vertical, Inner, Inside };

// The quarter shape for quarter q (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
Quarter quarterShape(PieceStyle style, uint8_t mask, int q);

// The piece of the block whose kind tile is `kindTile` (id in `sheet`), for `mask`.
PieceFrame autotilePiece(const TileSheet& sheet, int kindTile, PieceStyle style, uint8_t mask, float duration = 0);

}  // namespace ke
