#pragma once
// The hint data: an ordered list of hints (title and text), kept as one asset at the resource
// path "MasterData/Hint" (assets/master/Hint.json). An entry is looked up by its position.
#include <memory>
#include <string>
#include <vector>

struct HintEntity {
    int32_t id = 0;  // as kept in the data; lookups go by position
    std::string title;
    std::string content;
};

class Hint {
public:
    static constexpr const char* PATH = "MasterData/Hint";

    std::vector<HintEntity> Entities;

    // The asset, loaded from PATH on first use and kept. When it cannot be loaded the line
    // "MasterData/Hint not found" is logged and an empty list is kept.
    static const Hint& Entity();
    // Reads the asset from a file (tests); false when the file is missing or not valid.
    static bool LoadFile(const std::string& path, Hint& out);
    // Where a resource path lives on disk (the build's assets first, then the sources).
    static std::string ResourceFile(const std::string& resourcePath);
    static void ResetCache() { _entity.reset(); }

private:
    static inline std::shared_ptr<Hint> _entity;
};
