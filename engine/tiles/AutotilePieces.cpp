#include "engine/tiles/AutotilePieces.hpp"

namespace ke {

namespace {
struct QuarterBits {
    uint8_t vertical, horizontal, diagonal;
};
// Per quarter: the side above or below it, the side beside it, the diagonal between them.
constexpr QuarterBits BITS[4] = {{2, 16, 4}, {2, 8, 1}, {64, 16, 128}, {64, 8, 32}};

// Where each quarter shape comes from in the 2 x 2 island, in quarter units (column, row).
struct Mini {
    int i, j;
};
constexpr Mini ISLAND[4][4] = {
    // Outer, Horizontal, Vertical, Inside
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}},  // top-left
    {{3, 0}, {1, 0}, {3, 2}, {1, 2}},  // top-right
    {{0, 3}, {2, 3}, {0, 1}, {2, 1}},  // bottom-left
    {{3, 3}, {1, 3}, {3, 1}, {1, 1}},  // bottom-right
};

IRect quarterOf(const TileSheet& sheet, int tileId, int qi, int qj) {
    IRect t = sheet.tileRect(tileId);
    int hw = sheet.tileWidth / 2, hh = sheet.tileHeight / 2;
    return {t.x + qi * hw, t.y + qj * hh, hw, hh};
}
}  // namespace

Quarter quarterShape(PieceStyle style, uint8_t mask, int q) {
    const QuarterBits& b = BITS[q];
    bool v = (mask & b.vertical) != 0, h = (mask & b.horizontal) != 0, d = (mask & b.diagonal) != 0;
    switch (style) {
        case PieceStyle::Whole: return Quarter::Inside;
        case PieceStyle::Columns: return h ? Quarter::Inside : Quarter::Vertical;
        case PieceStyle::NoCorners:
            if (v && h) return Quarter::Inside;
            break;
        case PieceStyle::Blob:
            if (v && h) return d ? Quarter::Inside : Quarter::Inner;
            break;
    }
    if (!v && !h) return Quarter::Outer;
    return v ? Quarter::Vertical : Quarter::Horizontal;
}

PieceFrame autotilePiece(const TileSheet& sheet, int kind, PieceStyle style, uint8_t mask, float duration) {
    PieceFrame f;
    f.duration = duration;
    const int cols = sheet.columns;
    for (int q = 0; q < 4; ++q) {
        if (style == PieceStyle::Whole) {
            f.quarters[q] = quarterOf(sheet, kind, q % 2, q / 2);
            continue;
        }
        Quarter s = quarterShape(style, mask, q);
        if (s == Quarter::Inner) {
            f.quarters[q] = quarterOf(sheet, kind + 1, q % 2, q / 2);
            continue;
        }
        int k = s == Quarter::Outer ? 0 : s == Quarter::Horizontal ? 1 : s == Quarter::Vertical ? 2 : 3;
        Mini m = ISLAND[q][k];
        int tile = kind + cols * (1 + m.j / 2) + m.i / 2;
        f.quarters[q] = quarterOf(sheet, tile, m.i % 2, m.j % 2);
    }
    return f;
}

}  // namespace ke
