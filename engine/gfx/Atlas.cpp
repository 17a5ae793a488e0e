#include "engine/gfx/Atlas.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"

namespace ke {

namespace {
// The picture a sheet's description names: a file beside the description. The loader and the
// start-up prefetch both go by it, so the prefetched picture is found under the same path.
std::string imageBeside(const std::filesystem::path& json, const std::string& image) { return (json.parent_path() / image).string(); }
}  // namespace

const AnimationClip* SpriteSet::state(const std::string& n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

std::shared_ptr<Atlas> Atlas::fromJson(const std::string& text, TexturePtr texture, const std::string& what) {
    return fromParsed(nlohmann::json::parse(text, nullptr, false), std::move(texture), what);
}

std::shared_ptr<Atlas> Atlas::fromParsed(const nlohmann::json& j, TexturePtr texture, const std::string& what) {
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error(what + ": not a JSON object");
    auto atlas = std::make_shared<Atlas>();
    atlas->_texture = texture;
    const int sheetW = j.value("width", 0), sheetH = j.value("height", 0);
    if (!j.contains("frames") || !j["frames"].is_object()) throw std::runtime_error(what + ": no \"frames\"");
    for (auto& [name, f] : j["frames"].items()) {
        SpriteFrame fr;
        fr.name = name;
        fr.region.texture = texture;
        fr.region.src = {f.value("x", 0), f.value("y", 0), f.value("w", 0), f.value("h", 0)};
        if (fr.region.src.w <= 0 || fr.region.src.h <= 0 || fr.region.src.x < 0 || fr.region.src.y < 0 ||
            (sheetW > 0 && fr.region.src.x + fr.region.src.w > sheetW) ||
            (sheetH > 0 && fr.region.src.y + fr.region.src.h > sheetH))
            throw std::runtime_error(what + ": frame \"" + name + "\" has a bad rectangle");
        const float px = static_cast<float>(f.value("px", fr.region.src.w / 2));
        const float py = static_cast<float>(f.value("py", fr.region.src.h));
        fr.pivot = {px / static_cast<float>(fr.region.src.w), 1.0f - py / static_cast<float>(fr.region.src.h)};
        atlas->_frames.emplace(name, std::move(fr));
    }
    if (j.contains("sprites")) {
        for (auto& [name, states] : j["sprites"].items()) {
            SpriteSet set;
            set.name = name;
            for (auto& [stateName, s] : states.items()) {
                AnimationClip clip;
                clip.name = stateName;
                clip.frameTime = s.value("frameTime", 0.15f);
                clip.loop = s.value("loop", true);
                for (auto& fn : s.at("frames")) {
                    const SpriteFrame* fr = atlas->frame(fn.get<std::string>());
                    if (!fr)
                        throw std::runtime_error(what + ": sprite " + name + " state " + stateName + " uses unknown frame \"" +
                                                 fn.get<std::string>() + "\"");
                    clip.frames.push_back(fr);
                }
                if (clip.frames.empty() || !(clip.frameTime > 0))
                    throw std::runtime_error(what + ": sprite " + name + " state " + stateName + " is empty");
                set.states.push_back(std::move(clip));
            }
            atlas->_sprites.emplace(name, std::move(set));
        }
    }
    return atlas;
}

Atlas::Read Atlas::read(const std::string& jsonPath) {
    Read r;
    r.jsonPath = jsonPath;
    std::ifstream in(jsonPath);
    if (!in) {
        r.error = "atlas not found: " + jsonPath;
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        std::string image = j.is_object() ? j.value("image", "") : "";
        if (!image.empty()) r.image = imageBeside(jsonPath, image);
        r.atlas = fromParsed(j, nullptr, jsonPath);
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    return r;
}

std::shared_ptr<Atlas> Atlas::finish(Read r) {
    if (!r.error.empty()) {
        Log::error(r.error);
        return nullptr;
    }
    TexturePtr tex;
    if (!r.image.empty() && Renderer::instance().ready()) {
        tex = Renderer::instance().loadTexture(r.image);
        if (!tex) Log::error("atlas image not loaded: " + r.image);
    }
    r.atlas->_texture = tex;
    for (auto& [name, f] : r.atlas->_frames) f.region.texture = tex;
    return r.atlas;
}

std::shared_ptr<Atlas> Atlas::load(const std::string& jsonPath) { return finish(read(jsonPath)); }

const SpriteFrame* Atlas::frame(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : &it->second;
}

const SpriteSet* Atlas::sprite(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

namespace {
struct AtlasRegistry {
    std::string dir = KESTRUNE_SPRITE_DIR;
    std::map<std::string, AtlasPtr> loaded;
    // Sheets read on the worker, a batch for each prefetch, taken over by their first get() once
    // it is done.
    std::vector<std::shared_ptr<std::vector<Atlas::Read>>> readAhead;
};
AtlasRegistry& registry() {
    static AtlasRegistry r;
    return r;
}
bool readingAhead(const std::string& sheet) {
    const std::string path = (std::filesystem::path(registry().dir) / (sheet + ".json")).string();
    for (auto& batch : registry().readAhead)
        for (auto& read : *batch)
            if (read.jsonPath == path) return true;
    return false;
}
}  // namespace

const std::string& Atlases::directory() { return registry().dir; }
void Atlases::setDirectory(std::string dir) {
    registry().dir = std::move(dir);
    registry().loaded.clear();
}
void Atlases::clear() {
    registry().loaded.clear();
    registry().readAhead.clear();
}

const std::vector<std::string>& Atlases::standardSheets() {
    static const std::vector<std::string> sheets{"characters", "props", "effects", "items", "ui", "tiles", "title"};
    return sheets;
}

void Atlases::prefetch(std::vector<std::string> sheets) {
    auto& r = registry();
    if (!r.readAhead.empty()) Renderer::instance().finishPrefetch();  // the batch before is in
    // A sheet loaded or read ahead already is not read again.
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(), [&](const std::string& s) { return r.loaded.count(s) || readingAhead(s); }),
                 sheets.end());
    if (sheets.empty()) return;
    r.readAhead.push_back(std::make_shared<std::vector<Atlas::Read>>());
    Renderer::instance().prefetchImages([dir = r.dir, sheets = std::move(sheets), out = r.readAhead.back()] {
        std::vector<std::string> images;
        for (const auto& sheet : sheets) {
            out->push_back(Atlas::read((std::filesystem::path(dir) / (sheet + ".json")).string()));
            if (!out->back().image.empty()) images.push_back(out->back().image);
        }
        return images;
    });
}

bool Atlases::takeReadAhead() {
    auto& r = registry();
    if (r.readAhead.empty()) return true;
    if (!Renderer::instance().prefetchDone()) return false;
    Renderer::instance().finishPrefetch();
    std::vector<std::string> sheets;
    for (auto& batch : r.readAhead)
        for (auto& read : *batch) sheets.push_back(std::filesystem::path(read.jsonPath).stem().string());
    for (auto& sheet : sheets) get(sheet);
    r.readAhead.clear();
    return true;
}

AtlasPtr Atlases::get(const std::string& sheet) {
    auto& r = registry();
    auto it = r.loaded.find(sheet);
    // An atlas read before the renderer was up has no texture yet: read it again once it is.
    if (it != r.loaded.end() && !(it->second && !it->second->texture() && Renderer::instance().ready()))
        return it->second;
    auto path = (std::filesystem::path(r.dir) / (sheet + ".json")).string();
    AtlasPtr a;
    bool wasReadAhead = false;
    if (!r.readAhead.empty()) {
        Renderer::instance().finishPrefetch();  // the worker fills readAhead
        for (auto& batch : r.readAhead) {
            auto& list = *batch;
            auto ahead = std::find_if(list.begin(), list.end(), [&](const Atlas::Read& read) { return read.jsonPath == path; });
            if ((wasReadAhead = ahead != list.end())) {
                a = Atlas::finish(std::move(*ahead));
                list.erase(ahead);
                break;
            }
        }
    }
    if (!wasReadAhead && std::filesystem::exists(path)) a = Atlas::load(path);
    r.loaded[sheet] = a;  // remember failures too, so a missing sheet is reported once
    return a;
}

const SpriteSet* Atlases::findSprite(const std::string& name) {
    for (auto& s : standardSheets())
        if (auto a = get(s))
            if (auto* sp = a->sprite(name)) return sp;
    return nullptr;
}

const SpriteFrame* Atlases::findFrame(const std::string& name) {
    for (auto& s : standardSheets())
        if (auto a = get(s))
            if (auto* f = a->frame(name)) return f;
    return nullptr;
}

}  // namespace ke
