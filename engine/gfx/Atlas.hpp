#pragma once
// Sprite atlases: a PNG sheet plus its JSON (frames with rects and pivots, sprites with animation
// states), as written by tools/spritec into the built assets' sprites/ folder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.hpp"
#include "engine/platform/Renderer.hpp"

namespace ke {

struct SpriteFrame {
    std::string name;
    TextureRegion region;
    Vec2 pivot{0.5f, 0.0f};  // 0..1 of the frame, 0 = left / bottom (as Renderer::drawWorld takes it)
    int width() const { return region.src.w; }
    int height() const { return region.src.h; }
};

// One animation state of a sprite as the atlas describes it.
struct AnimationClip {
    std::string name;
    std::vector<const SpriteFrame*> frames;
    float frameTime = 0.15f;
    bool loop = true;
    float length() const { return frameTime * static_cast<float>(frames.size()); }
};

// A named figure or prop with its states, in the order the atlas lists them.
struct SpriteSet {
    std::string name;
    std::vector<AnimationClip> states;
    const AnimationClip* state(const std::string& n) const;
};

class Atlas {
public:
    // Reads `<dir>/<sheet>.json` and its PNG through the renderer. Errors are logged; the result
    // is null when the JSON is missing or broken.
    static std::shared_ptr<Atlas> load(const std::string& jsonPath);
    // Builds from JSON text and an already loaded texture (may be null in tests: regions keep
    // their rects). Throws std::runtime_error naming what is wrong.
    static std::shared_ptr<Atlas> fromJson(const std::string& jsonText, TexturePtr texture, const std::string& what);

    const SpriteFrame* frame(const std::string& name) const;
    const SpriteSet* sprite(const std::string& name) const;
    const std::map<std::string, SpriteFrame>& frames() const { return _frames; }
    const std::map<std::string, SpriteSet>& sprites() const { return _sprites; }
    const TexturePtr& texture() const { return _texture; }

    // A sheet read from its files without its texture (safe on any thread): the description and
    // the path of its picture, or what is wrong; then finished on the main thread with the texture.
    struct Read {
        std::string jsonPath, image, error;
        std::shared_ptr<Atlas> atlas;
    };

private:
    friend class Atlases;
    static Read read(const std::string& jsonPath);
    static std::shared_ptr<Atlas> finish(Read read);
    static std::shared_ptr<Atlas> fromParsed(const nlohmann::json& j, TexturePtr texture, const std::string& what);
    TexturePtr _texture;
    std::map<std::string, SpriteFrame> _frames;
    std::map<std::string, SpriteSet> _sprites;
};
using AtlasPtr = std::shared_ptr<Atlas>;

// The game's sheets by name ("characters", "props", "ui", ...), loaded on first use from the
// sprite folder of the built assets and kept.
class Atlases {
public:
    static const std::string& directory();
    static void setDirectory(std::string dir);  // tests, tools
    static AtlasPtr get(const std::string& sheet);
    // Start-up: these sheets are read (description and picture) on a worker thread while the
    // window opens, so that their first get() only makes the texture. Asked again later (the
    // title reads the rooms' sheets this way), the next sheets are read once those are in.
    static void prefetch(std::vector<std::string> sheets);
    // Makes the textures of every sheet read ahead, if the reading has finished (it does not
    // wait for it): true once nothing read ahead is left.
    static bool takeReadAhead();
    // A sprite or frame looked up over every sheet that is loaded or loadable (the standard ones).
    static const SpriteSet* findSprite(const std::string& name);
    static const SpriteFrame* findFrame(const std::string& name);
    static void clear();
    static const std::vector<std::string>& standardSheets();  // the sheet names searched by find*
};

}  // namespace ke
