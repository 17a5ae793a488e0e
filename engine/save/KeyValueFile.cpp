#include "engine/save/KeyValueFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace ke {
namespace fs = std::filesystem;

bool KeyValueFile::exists() const {
    std::error_code ec;
    return fs::exists(_path, ec);
}

bool KeyValueFile::load() {
    _doc = nlohmann::json::object();
    std::error_code ec;
    if (!fs::exists(_path, ec)) return true;
    std::ifstream in(_path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::string problem;
    if (!in.good() && !in.eof()) {
        problem = "cannot be read";
    } else {
        auto parsed = nlohmann::json::parse(buf.str(), nullptr, false);
        if (parsed.is_discarded()) problem = "is not valid JSON";
        else if (!parsed.is_object()) problem = "is not a key-value document";
        else {
            for (auto& [key, entry] : parsed.items()) {
                if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string()) {
                    problem = "has a malformed entry \"" + key + "\"";
                    break;
                }
            }
            if (problem.empty()) {
                _doc = std::move(parsed);
                return true;
            }
        }
    }
    // Keep the bad file for inspection; start from defaults.
    fs::path aside;
    for (int n = 1; n < 1000; ++n) {
        aside = _path;
        aside += ".bad-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(_path, aside, ec);
    Log::error("save file " + _path.string() + " " + problem + "; starting from defaults" +
               (ec ? " (could not move it aside: " + ec.message() + ")" : ", the file was moved to " + aside.filename().string()));
    return false;
}

const nlohmann::json* KeyValueFile::typed(const std::string& key, const char* type) const {
    auto it = _doc.find(key);
    if (it == _doc.end() || !it->is_object()) return nullptr;
    auto t = it->find("type");
    auto v = it->find("value");
    if (t == it->end() || v == it->end() || !t->is_string() || *t != type) return nullptr;
    return &*v;
}

bool KeyValueFile::getBool(const std::string& key, bool fallback) const {
    auto* v = typed(key, "bool");
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

double KeyValueFile::getNumber(const std::string& key, double fallback) const {
    auto* v = typed(key, "float");
    return v && v->is_number() ? v->get<double>() : fallback;
}

std::string KeyValueFile::getString(const std::string& key, const std::string& fallback) const {
    auto* v = typed(key, "string");
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::vector<std::string> KeyValueFile::getStringList(const std::string& key, const std::vector<std::string>& fallback) const {
    auto* v = typed(key, "list<string>");
    if (!v || !v->is_array()) return fallback;
    std::vector<std::string> out;
    for (auto& e : *v) {
        if (!e.is_string()) return fallback;
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::map<std::string, bool> KeyValueFile::getBoolMap(const std::string& key, const std::map<std::string, bool>& fallback) const {
    auto* v = typed(key, "map<string,bool>");
    if (!v || !v->is_object()) return fallback;
    std::map<std::string, bool> out;
    for (auto& [k, e] : v->items()) {
        if (!e.is_boolean()) return fallback;
        out[k] = e.get<bool>();
    }
    return out;
}

void KeyValueFile::setTyped(const std::string& key, const char* type, nlohmann::json value) {
    _doc[key] = {{"type", type}, {"value", std::move(value)}};
}
void KeyValueFile::setBool(const std::string& key, bool v) { setTyped(key, "bool", v); }
void KeyValueFile::setNumber(const std::string& key, double v) { setTyped(key, "float", v); }
void KeyValueFile::setString(const std::string& key, const std::string& v) { setTyped(key, "string", v); }
void KeyValueFile::setStringList(const std::string& key, const std::vector<std::string>& v) { setTyped(key, "list<string>", v); }
void KeyValueFile::setBoolMap(const std::string& key, const std::map<std::string, bool>& v) {
    setTyped(key, "map<string,bool>", nlohmann::json(v));
}

bool KeyValueFile::writeAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("save: cannot write " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::error("save: cannot write " + tmp.string() + ": " + std::strerror(errno));
            ::close(fd);
            fs::remove(tmp, ec);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        Log::error("save: cannot flush " + tmp.string() + ": " + std::strerror(errno));
        fs::remove(tmp, ec);
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::error("save: cannot replace " + path.string() + ": " + std::strerror(errno));
        fs::remove(tmp, ec);
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool KeyValueFile::save() { return writeAtomically(_path, _doc.dump(1)); }

bool KeyValueFile::deleteFile() {
    std::error_code ec;
    _doc = nlohmann::json::object();
    return fs::remove(_path, ec);
}

}  // namespace ke
