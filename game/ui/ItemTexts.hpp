#pragma once
// What the item windows say about each item when the player taps it: one short text an item, kept
// as one asset at the resource path "MasterData/Item" (assets/master/Item.json) and looked up by the
// item's name as the game stores and shows it.
#include <map>
#include <string>

namespace ItemTexts {

inline constexpr const char* PATH = "MasterData/Item";

// The item's description, loaded from PATH on first use and kept; empty for a name it lacks. When
// the asset cannot be read, "MasterData/Item not found" is logged once and every text is empty.
const std::string& Description(const std::string& name);
// Reads the asset from a file (tests): false when the file is missing or not valid.
bool LoadFile(const std::string& path, std::map<std::string, std::string>& out);

}  // namespace ItemTexts
