#include "game/stage/Footsteps.hpp"

#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/tiles/TileMap.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"

void Footsteps::SetFloor(std::shared_ptr<const ke::TileMap> map) {
    _map = std::move(map);
    _floors.clear();
    _w = _h = 0;
    if (!_map) return;
    _w = _map->width;
    _h = _map->height;
    _floors.assign(size_t(_w) * _h, "");
    for (const ke::TileLayer& layer : _map->layers) {  // back to front: the top one that names a floor wins
        if (layer.above) continue;
        for (int y = 0; y < _h && y < layer.grid.height(); ++y)
            for (int x = 0; x < _w && x < layer.grid.width(); ++x) {
                const ke::Tile* tile = layer.grid.tileAt({x, y});
                const ke::TileDef* def = tile ? tile->def() : nullptr;
                if (!def) continue;
                if (auto floor = def->properties.string("floor")) _floors[size_t(y) * _w + x] = *floor;
            }
    }
}

std::string Footsteps::FloorAt(ke::Vec2 world) const {
    if (!_map) return "";
    ke::CellPos c = _map->cellAt(world);
    if (c.x < 0 || c.y < 0 || c.x >= _w || c.y >= _h) return "";
    return _floors[size_t(c.y) * _w + c.x];
}

const char* Footsteps::ClipFor(const std::string& floor) {
    if (floor == "carpet") return AUDIO::SE_STEP_CARPET;
    if (floor == "grass") return AUDIO::SE_STEP_GRASS;
    if (floor == "wood") return AUDIO::SE_STEP_WOOD;
    return AUDIO::SE_STEP_STONE;
}

Footsteps::Step Footsteps::Advance(ke::Vec2 position, float seconds) {
    Step step;
    float moved = _tracking ? std::hypot(position.x - _last.x, position.y - _last.y) : 0;
    _last = position;
    // A jump of more than a stride in one frame is a placing, not a walk; standing still resets
    // the stride so the first step of a new walk comes early.
    if (!_tracking || moved > DASH_STRIDE || moved < 1e-4f || seconds <= 0) {
        _tracking = true;
        _travel = WALK_STRIDE * 0.6f;
        return step;
    }
    bool dashing = moved / seconds > DASH_SPEED;
    float stride = dashing ? DASH_STRIDE : WALK_STRIDE;
    _travel += moved;
    if (_travel < stride) return step;
    _travel = std::fmod(_travel, stride);
    _leftFoot = !_leftFoot;
    step.clip = ClipFor(FloorAt(position));
    step.volume = dashing ? 0.9f : 0.65f;
    step.pitch = (_leftFoot ? 1.0f : 0.93f) * (dashing ? 1.06f : 1.0f);
    return step;
}

void Footsteps::update() {
    ::Player* player = PlayerManager::Current();
    if (!player) {
        _tracking = false;
        return;
    }
    Step step = Advance(player->Position(), ke::Time::deltaTime());
    if (step.clip.empty()) return;
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlayFootstep(step.clip, step.volume, step.pitch);
}
