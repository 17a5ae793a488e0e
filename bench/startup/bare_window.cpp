// The bare SDL program the benchmarks measure the game against. It opens the game's window (same
// size, same software renderer) and shows a full frame of pixel art the plain SDL way: an opaque
// picture at the game's art resolution (16 art pixels a unit, 20 units tall), scaled up to the
// window by the renderer with a whole-number logical size. Start-up runs draw one frame and quit;
// with --frames N it draws N frames (the reference for per-frame costs). --clear-only draws only
// a cleared window and one rectangle, the floor under any drawing at all. --clock prints the
// system's monotonic clock in milliseconds once the first frame is shown (the benchmark's start to
// first frame).
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/startup/BareArt.hpp"

int main(int argc, char** argv) {
    int w = 640, h = 960, frames = 1;
    bool clearOnly = false, clock = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--clear-only")) clearOnly = true;
        else if (!std::strcmp(argv[i], "--clock")) clock = true;
    }
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("Kestrune II", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (!win || !r) return 1;
    SDL_Texture* art = nullptr;
    if (!clearOnly && !(art = CreateBareArt(r, w, h))) return 1;
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 8, 6, 14, 255);
        SDL_RenderClear(r);
        if (art) {
            SDL_RenderCopy(r, art, nullptr, nullptr);
        } else {
            SDL_Rect rect{w / 4, h / 4, w / 2, h / 2};
            SDL_SetRenderDrawColor(r, 28, 22, 48, 255);
            SDL_RenderFillRect(r, &rect);
        }
        SDL_RenderPresent(r);
        if (clock && i == 0) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%.3f\n", static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
            std::fflush(stdout);
        }
    }
    if (art) SDL_DestroyTexture(art);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
