#pragma once
// The save facility: one typed JSON document per file. Each key holds one typed value
// ({"type": "bool", "value": true}), read back with a default when the key or the file is missing.
// A write replaces the whole file atomically (temp file, flush, fsync, rename, fsync of the folder),
// so a crash or power cut at any moment leaves either the old file or the new one, never a torn one.
// Keys the game does not know are kept as they are.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ke {

class KeyValueFile {
public:
    explicit KeyValueFile(std::filesystem::path path) : _path(std::move(path)) {}

    const std::filesystem::path& path() const { return _path; }
    bool exists() const;
    // Reads the file. A missing file is an empty document. A file that exists but cannot be read
    // (not JSON, truncated, wrong shape) is moved aside as "<name>.bad-<n>", one line is logged, and
    // the document starts empty. Returns false in that case.
    bool load();

    bool getBool(const std::string& key, bool fallback) const;
    double getNumber(const std::string& key, double fallback) const;
    std::string getString(const std::string& key, const std::string& fallback) const;
    std::vector<std::string> getStringList(const std::string& key, const std::vector<std::string>& fallback) const;
    std::map<std::string, bool> getBoolMap(const std::string& key, const std::map<std::string, bool>& fallback) const;

    void setBool(const std::string& key, bool v);
    void setNumber(const std::string& key, double v);
    void setString(const std::string& key, const std::string& v);
    void setStringList(const std::string& key, const std::vector<std::string>& v);
    void setBoolMap(const std::string& key, const std::map<std::string, bool>& v);
    bool hasKey(const std::string& key) const { return _doc.contains(key); }

    // Writes the document atomically. Returns false (and logs) when the write failed; the old
    // file is then untouched.
    bool save();
    bool deleteFile();
    const nlohmann::json& document() const { return _doc; }

    // Writes `text` to `path` by replace-on-rename. Shared by every file the game writes.
    static bool writeAtomically(const std::filesystem::path& path, const std::string& text);

private:
    const nlohmann::json* typed(const std::string& key, const char* type) const;
    void setTyped(const std::string& key, const char* type, nlohmann::json value);
    std::filesystem::path _path;
    nlohmann::json _doc = nlohmann::json::object();
};

}  // namespace ke
