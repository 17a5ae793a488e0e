#pragma once
// A whole file, read-only, mapped where it lies (the pages are read on first touch) or, where the
// system cannot map it, read into memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ke {

class MappedFile {
public:
    // Null on failure, with what went wrong (and the system's reason) in *error.
    static std::shared_ptr<const MappedFile> open(const std::string& path, std::string* error = nullptr);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* data() const { return _map ? static_cast<const uint8_t*>(_map) : _copy.data(); }
    size_t size() const { return _size; }
    bool mapped() const { return _map != nullptr; }

private:
    MappedFile() = default;
    void* _map = nullptr;
    size_t _size = 0;
    std::vector<uint8_t> _copy;  // when not mapped
};

}  // namespace ke
