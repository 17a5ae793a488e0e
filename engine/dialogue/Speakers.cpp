#include "engine/dialogue/Speakers.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace ke::dialogue {

const std::string* Speaker::portrait(std::string_view name) const {
    auto it = portraits.find(std::string(name));
    return it == portraits.end() ? nullptr : &it->second;
}

std::optional<Color> parseColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    uint8_t v[4] = {255, 255, 255, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color::rgb8(v[0], v[1], v[2], v[3]);
}

std::optional<SpeakerTable> SpeakerTable::parse(std::string_view json, std::string_view fileName,
                                                std::vector<Error>& errors) {
    size_t before = errors.size();
    auto fail = [&](std::string message) { errors.push_back({std::string(fileName), 0, std::move(message)}); };
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) {
        fail("not valid JSON");
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("speakers") || !doc["speakers"].is_array()) {
        fail("expected an object with an array \"speakers\"");
        return std::nullopt;
    }
    SpeakerTable table;
    std::set<std::string> ids;
    int index = 0;
    for (const auto& entry : doc["speakers"]) {
        std::string where = "speaker " + std::to_string(index++);
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty()) {
            fail(where + ": needs a non-empty string \"id\"");
            continue;
        }
        Speaker s;
        s.id = entry["id"].get<std::string>();
        where = "speaker " + s.id;
        if (!ids.insert(s.id).second) fail(where + ": listed twice");
        if (entry.contains("name")) {
            if (entry["name"].is_string()) s.displayName = entry["name"].get<std::string>();
            else fail(where + ": \"name\" must be a string");
        }
        if (entry.contains("color")) {
            auto c = entry["color"].is_string() ? parseColor(entry["color"].get<std::string>()) : std::nullopt;
            if (c) s.nameColor = *c;
            else fail(where + ": \"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        if (entry.contains("portraits")) {
            if (!entry["portraits"].is_object()) {
                fail(where + ": \"portraits\" must map names to image paths");
            } else {
                for (auto it = entry["portraits"].begin(); it != entry["portraits"].end(); ++it) {
                    if (it.value().is_string()) s.portraits[it.key()] = it.value().get<std::string>();
                    else fail(where + ": portrait \"" + it.key() + "\" must be an image path");
                }
            }
        }
        table._speakers.push_back(std::move(s));
    }
    if (errors.size() != before) return std::nullopt;
    return table;
}

std::optional<SpeakerTable> SpeakerTable::load(const std::filesystem::path& path, std::vector<Error>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({path.filename().string(), 0, "cannot open " + path.string()});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path.filename().string(), errors);
}

const Speaker* SpeakerTable::find(std::string_view id) const {
    for (const auto& s : _speakers)
        if (s.id == id) return &s;
    return nullptr;
}

std::vector<Error> SpeakerTable::validate(const Program& program) const {
    std::vector<Error> errors;
    for (const auto& [speaker, line] : program.speakers())
        if (!find(speaker)) errors.push_back({program.fileName(), line, "unknown speaker " + speaker});
    return errors;
}

}  // namespace ke::dialogue
