#pragma once
// The bare SDL programs' full frame of pixel art (the desktop's bare_window and the web's
// bare_page): an opaque checkered picture at the game's art resolution (16 art pixels a unit,
// 20 units tall), uploaded once and scaled up to the window by the renderer each frame.
#include <SDL.h>

#include <cstdint>
#include <vector>

inline SDL_Texture* CreateBareArt(SDL_Renderer* r, int windowW, int windowH) {
    int zoom = windowH / 320 > 0 ? windowH / 320 : 1;
    int artW = windowW / zoom, artH = windowH / zoom;
    std::vector<uint32_t> px(static_cast<size_t>(artW) * artH);
    for (int y = 0; y < artH; ++y)
        for (int x = 0; x < artW; ++x) px[static_cast<size_t>(y) * artW + x] = 0xFF000000u | (((x >> 4) ^ (y >> 4)) & 1 ? 0x4a4458u : 0x2a2438u);
    SDL_Texture* art = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, artW, artH);
    if (!art) return nullptr;
    SDL_UpdateTexture(art, nullptr, px.data(), artW * 4);
    SDL_RenderSetLogicalSize(r, artW, artH);
    SDL_RenderSetIntegerScale(r, SDL_TRUE);
    return art;
}
