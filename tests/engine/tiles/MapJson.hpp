#pragma once
// Editing a copy of a room map (.tmj JSON) in tests: an object by name, a property set or taken away.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace mapjson {
using nlohmann::json;

inline json& objectNamed(json& map, const std::string& name) {
    for (json& l : map["layers"])
        if (l["type"] == "objectgroup")
            for (json& o : l["objects"])
                if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}

// Sets the property of an object or of the map (its "properties"), adding it when missing; a
// number becomes a float, a bool a bool, anything else a string.
inline void setProperty(json& o, const std::string& name, json value) {
    for (json& p : o["properties"])
        if (p["name"] == name) {
            p["value"] = value;
            return;
        }
    const char* type = value.is_boolean() ? "bool" : value.is_number() ? "float" : "string";
    o["properties"].push_back({{"name", name}, {"type", type}, {"value", value}});
}

inline void removeProperty(json& o, const std::string& name) {
    json& ps = o["properties"];
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i]["name"] == name) {
            ps.erase(i);
            return;
        }
}
}  // namespace mapjson
