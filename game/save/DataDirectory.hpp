#pragma once
// Where the game keeps its files: the platform's private data folder, or --data-dir.
#include <filesystem>

namespace DataDirectory {
void Set(std::filesystem::path dir);
const std::filesystem::path& Get();
std::filesystem::path File(const std::string& name);
}  // namespace DataDirectory
