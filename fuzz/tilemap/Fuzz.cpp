// Room maps: any text read as a .tmj beside the game's own maps (so the real tilesets resolve) gives
// a painted map whose objects are read against the game's tables, or one message saying why not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "game/tiles/Autotiles.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {
const RoomLookups& lookups() {
    static RoomLookups l = RoomLookupsFromTables();
    return l;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ke::Log::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ke::TileMapLoadOptions options;
    options.makeTile = MakeMapTile;  // the game's own tile kinds (autotiles, solid cells)
    auto loaded = ke::loadTileMapFromText(text, std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/Fuzz.tmj", options);
    if (!loaded) {
        if (loaded.error.empty()) std::abort();
        return 0;
    }
    RoomMap room;
    std::string error;
    if (!ReadRoomMap(*loaded.map, lookups(), room, error) && error.empty()) std::abort();
    return 0;
}
