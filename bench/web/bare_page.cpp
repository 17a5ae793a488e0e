// The bare SDL program the web build is measured against, built the same way for the web and
// opened in the same browser: the page's canvas at the page's size in the screen's own pixels (its
// CSS size times the device pixel ratio, as the game draws), SDL's own renderer, and a full frame
// of pixel art scaled up to the canvas each frame (the art at 16 pixels a unit, 20 units tall),
// run by the browser's frame callback like the game. It tells the page when its first
// frame is drawn (window.bareFirstFrame, in the page's clock).
#include <SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bench/startup/BareArt.hpp"

namespace {
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_art = nullptr;
bool g_first = true;

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(g_renderer, 8, 6, 14, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_art, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
    if (g_first) {
        g_first = false;
        EM_ASM(window.bareFirstFrame = performance.now());
    }
}
}  // namespace

int main(int argc, char** argv) {
    int w = 390, h = 844;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--size") std::sscanf(argv[i + 1], "%dx%d", &w, &h);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // (high-DPI: SDL sizes the canvas's backing store to the CSS size times the pixel ratio)
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    g_renderer = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!g_renderer) return 1;
    int pw = w, ph = h;
    SDL_GetRendererOutputSize(g_renderer, &pw, &ph);
    g_art = CreateBareArt(g_renderer, pw, ph);
    if (!g_art) return 1;
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
