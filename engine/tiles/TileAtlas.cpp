#include "engine/tiles/TileAtlas.hpp"

#include <stb_image.h>

#include <cmath>
#include <cstring>
#include <map>

namespace ke {

const IRect& PieceSlots::frameAt(double time) const {
    if (frames.size() == 1 || ends.empty() || ends.back() <= 0) return frames.front();
    double t = std::fmod(time * speed + startTime, static_cast<double>(ends.back()));
    if (t < 0) t += ends.back();
    for (size_t i = 0; i < ends.size(); ++i)
        if (t < ends[i]) return frames[i];
    return frames.back();
}

namespace {
struct SheetPixels {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
}  // namespace

bool buildTileAtlas(const TileMap& map, TileAtlas& atlas, std::string& error) {
    std::map<const TileSheet*, SheetPixels> images;
    for (const Piece& p : map.pieces) {
        if (images.count(p.sheet)) continue;
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(p.sheet->imagePath.c_str(), &w, &h, &n, 4);
        if (!data) {
            error = p.sheet->file + ": cannot read the tileset image " + p.sheet->imagePath;
            return false;
        }
        SheetPixels& s = images[p.sheet];
        s.w = w, s.h = h;
        s.px.resize(static_cast<size_t>(w) * h);
        std::memcpy(s.px.data(), data, s.px.size() * 4);
        stbi_image_free(data);
    }
    const int tw = map.tileWidth, th = map.tileHeight;
    size_t slots = 0;
    for (const Piece& p : map.pieces) slots += p.frames.size();
    const int cols = 32;
    const int rows = static_cast<int>((slots + cols - 1) / cols);
    atlas.image.width = cols * tw;
    atlas.image.height = std::max(1, rows) * th;
    atlas.image.rgba.assign(static_cast<size_t>(atlas.image.width) * atlas.image.height, 0);
    atlas.pieces.clear();
    int slot = 0;
    for (const Piece& p : map.pieces) {
        const SheetPixels& s = images[p.sheet];
        PieceSlots ps;
        ps.speed = p.speed;
        ps.startTime = p.startTime;
        float t = 0;
        for (const PieceFrame& f : p.frames) {
            int ax = (slot % cols) * tw, ay = (slot / cols) * th;
            ++slot;
            // Quarters land in the four corners of the slot.
            for (int q = 0; q < 4; ++q) {
                const IRect& src = f.quarters[q];
                if (src.x < 0 || src.y < 0 || src.x + src.w > s.w || src.y + src.h > s.h) {
                    error = p.sheet->file + ": a piece lies outside the tileset image " + p.sheet->imagePath;
                    return false;
                }
                int dx = ax + (q % 2) * (tw / 2), dy = ay + (q / 2) * (th / 2);
                for (int y = 0; y < src.h; ++y)
                    std::memcpy(&atlas.image.rgba[static_cast<size_t>(dy + y) * atlas.image.width + dx],
                                &s.px[static_cast<size_t>(src.y + y) * s.w + src.x], static_cast<size_t>(src.w) * 4);
            }
            ps.frames.push_back({ax, ay, tw, th});
            t += f.duration;
            ps.ends.push_back(t);
        }
        atlas.pieces.push_back(std::move(ps));
    }
    return true;
}

}  // namespace ke
