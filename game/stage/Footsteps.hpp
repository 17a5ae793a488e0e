#pragma once
// The player's footsteps: a step sounds every stride the player's figure moves (walking, dashing
// or walked by a scene), chosen by what the floor under its feet is made of. The terrain tileset
// names each floor (`floor` = stone, carpet, grass, wood); the top drawn layer that names one at
// a cell decides (a crack or a rug painted over the floor counts when it names its own).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

namespace ke {
struct TileMap;
}

class Footsteps : public ke::Component {
public:
    static constexpr float WALK_STRIDE = 1.2f;  // world units between two steps when walking (two a walk cycle)
    static constexpr float DASH_STRIDE = 1.4f;  // and when dashing (longer strides, faster steps)
    static constexpr float DASH_SPEED = 5.5f;   // units a second above which the player is dashing

    void SetFloor(std::shared_ptr<const ke::TileMap> map);
    // What the floor is made of at a world position; empty where the map names nothing.
    std::string FloorAt(ke::Vec2 world) const;
    // The clip of a step on that floor (stone where nothing is named: the castle is stone).
    static const char* ClipFor(const std::string& floor);

    // Moves the feet `distance` along in `seconds`; the clip name of the step that falls due, or
    // empty. Exposed for the tests: update() feeds it the player's movement each frame.
    struct Step {
        std::string clip;
        float volume = 0, pitch = 1;
    };
    Step Advance(ke::Vec2 position, float seconds);

    void update() override;

private:
    std::shared_ptr<const ke::TileMap> _map;
    std::vector<std::string> _floors;  // per cell, y as the map's grid
    int _w = 0, _h = 0;
    ke::Vec2 _last;
    bool _tracking = false;
    float _travel = 0;
    bool _leftFoot = false;
};
