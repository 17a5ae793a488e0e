#pragma once
// A PNG the game wrote (a screenshot or a built sprite sheet), read back pixel by pixel.
#include <cstdint>
#include <filesystem>

#include <stb_image.h>

namespace harness {

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    explicit Picture(const std::filesystem::path& file) {
        int n = 0;
        px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    }
    ~Picture() { stbi_image_free(px); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    const unsigned char* at(int x, int y) const { return px + (size_t(y) * w + x) * 4; }
    uint32_t rgb(int x, int y) const {
        const unsigned char* p = at(x, y);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

}  // namespace harness
