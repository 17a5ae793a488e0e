// The terrain tileset kept beside the maps is the one its sources compile to.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(TerrainTileset, KeptCopyMatchesItsSources) {
    for (const char* f : {"terrain.png", "terrain.tsj"}) {
        std::string built = bytes(std::string(KESTRUNE_ASSETS_BUILD) + "/tiles/" + f);
        std::string kept = bytes(std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/tilesets/" + f);
        ASSERT_FALSE(built.empty()) << f << " was not compiled";
        EXPECT_TRUE(built == kept) << "assets/maps/tilesets/" << f
                                   << " is stale: compile the terrain art again (see assets/maps/README.md)";
    }
}
