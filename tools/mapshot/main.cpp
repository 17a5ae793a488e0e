// mapshot: draws a room map headless into a PNG, with its characters, props and doors standing on
// it, for looking at a map while making it.
//
//   mapshot <map.tmj> <out.png> [--sprites DIR] [--size W H] [--camera X Y HALF_HEIGHT] [--time SECONDS] [--bare]
//
// Without --camera the whole map is in view. --sprites names the compiled sprite sheets (default:
// the build's); --bare leaves the figures out. A refused map prints the loader's message.
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {

struct Sheet {
    ke::TexturePtr texture;
    nlohmann::json atlas;
    bool load(const std::string& base) {
        std::ifstream in(base + ".json");
        if (!in) return false;
        atlas = nlohmann::json::parse(in);
        texture = ke::Renderer::instance().loadTexture(base + ".png");
        return texture != nullptr;
    }
    bool frame(const std::string& sprite, const std::string& state, ke::TextureRegion& region, ke::Vec2& pivot) const {
        if (!texture || !atlas["sprites"].contains(sprite) || !atlas["sprites"][sprite].contains(state)) return false;
        const auto& f = atlas["frames"][atlas["sprites"][sprite][state]["frames"][0].get<std::string>()];
        region = {texture, {f["x"], f["y"], f["w"], f["h"]}};
        pivot = {f["px"].get<float>() / f["w"].get<float>(), 1 - f["py"].get<float>() / f["h"].get<float>()};
        return true;
    }
};

struct Figure {
    ke::TextureRegion region;
    ke::Vec2 pivot, foot;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapshot <map.tmj> <out.png> [--sprites DIR] [--size W H] [--camera X Y HALF_HEIGHT] [--time S] [--bare]\n");
        return 2;
    }
    std::string mapPath = argv[1], out = argv[2];
    std::string sprites = std::string(KESTRUNE_ASSETS_BUILD) + "/sprites";
    int width = 640, height = 960;
    bool camera = false, bare = false;
    ke::Vec2 centre;
    float half = 9.6f;
    double time = 0;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        auto num = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
        if (a == "--sprites" && i + 1 < argc) sprites = argv[++i];
        else if (a == "--size") width = static_cast<int>(num()), height = static_cast<int>(num());
        else if (a == "--camera") camera = true, centre.x = static_cast<float>(num()), centre.y = static_cast<float>(num()), half = static_cast<float>(num());
        else if (a == "--time") time = num();
        else if (a == "--bare") bare = true;
        else {
            std::fprintf(stderr, "mapshot: unknown option %s\n", a.c_str());
            return 2;
        }
    }

    LoadedRoom room = LoadRoomMap(mapPath, RoomLookupsFromTables());
    if (!room) {
        std::fprintf(stderr, "%s\n", room.error.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("mapshot", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    ke::Renderer& r = ke::Renderer::instance();
    if (!window || !r.init(window, true)) return 1;
    std::string error;
    auto g = ke::TileMapGraphics::create(room.map, r, error);
    if (!g) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<Figure> figures;
    if (!bare) {
        Sheet characters, props;
        if (!characters.load(sprites + "/characters") || !props.load(sprites + "/props"))
            std::fprintf(stderr, "mapshot: no sprite sheets in %s; drawing the tiles only\n", sprites.c_str());
        const char* idle[] = {"IdleDown", "IdleUp", "IdleRight", "IdleLeft"};
        Figure f;
        for (const RoomCharacter& c : room.room.characters) {
            if (characters.frame(c.Template, idle[c.direction], f.region, f.pivot)) f.foot = c.position, figures.push_back(f);
            else std::fprintf(stderr, "mapshot: %s: no sprite %s\n", c.name.c_str(), c.Template.c_str());
        }
        for (const RoomProp& p : room.room.props) {
            if (props.frame(p.sprite, p.state.empty() ? "Default" : p.state, f.region, f.pivot)) f.foot = p.position, figures.push_back(f);
            else std::fprintf(stderr, "mapshot: %s: no sprite %s %s\n", p.name.c_str(), p.sprite.c_str(), p.state.c_str());
        }
        for (const RoomExit& e : room.room.exits)
            if (!e.sprite.empty() && props.frame(e.sprite, "Closed", f.region, f.pivot))
                f.foot = {e.area.x + e.area.w / 2, e.area.y}, figures.push_back(f);
        std::stable_sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.foot.y > b.foot.y; });
    }
    if (!camera) {
        ke::Rect b = room.map->worldBounds();
        centre = b.center();
        half = std::max(b.h / 2, b.w / 2 * height / width);
    }
    r.camera().position = centre;
    r.camera().halfHeight = half;
    r.beginFrame();
    g->draw(r, false, time);
    const auto& layers = room.map->layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].above && layers[i].properties.has("object")) g->drawLayer(r, i, time);
    for (const Figure& f : figures) r.drawWorld(f.region, f.foot, f.pivot);
    g->draw(r, true, time);
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].above && layers[i].properties.has("object")) g->drawLayer(r, i, time);
    r.endWorldPass();
    bool ok = r.screenshot(out);
    r.shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (ok) std::printf("%s: %d characters, %zu figures drawn\n", out.c_str(), static_cast<int>(room.room.characters.size()), figures.size());
    return ok ? 0 : 1;
}
