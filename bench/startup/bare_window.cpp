// Opens the game's window (same size, same renderer choice), draws and presents one frame, quits.
// With --frames N it draws N frames of the same size (the reference for per-frame costs).
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int w = 640, h = 960, frames = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &w, &h);
    }
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("Kestrune II", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!win || !r) return 1;
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 8, 6, 14, 255);
        SDL_RenderClear(r);
        SDL_Rect rect{w / 4, h / 4, w / 2, h / 2};
        SDL_SetRenderDrawColor(r, 28, 22, 48, 255);
        SDL_RenderFillRect(r, &rect);
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
