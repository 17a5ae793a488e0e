// textshot: draws sample Japanese text the way the game does (dialogue box, labels, typing) on
// SDL's dummy video driver with the software renderer and saves the window as a PNG, to look at.
//
//   textshot OUT.png [WIDTH HEIGHT] [FONT_DIR]
#include <SDL.h>
#include <stb_image_write.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/platform/Renderer.hpp"
#include "engine/text/Text.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: textshot OUT.png [WIDTH HEIGHT] [FONT_DIR]\n");
        return 2;
    }
    int w = argc >= 4 ? std::atoi(argv[2]) : 640, h = argc >= 4 ? std::atoi(argv[3]) : 960;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("textshot", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    ke::Renderer& r = ke::Renderer::instance();
    if (!window || !r.init(window, true)) return 1;
    if (argc >= 5 && !ke::TextSystem::instance().loadFonts(argv[4])) return 1;

    r.beginFrame();
    r.endWorldPass();
    r.fillScreen({0, 0, 1280, 1920}, ke::Color::rgb8(46, 64, 54));

    // Labels at three sizes, with the effects.
    ke::TextStyle title;
    title.size = 96;
    title.align = ke::TextAlign::Center;
    title.effect = ke::TextEffect::Outline;
    title.effectColor = ke::Color::rgb8(30, 20, 40);
    ke::drawText(r, "ケストルーン II", {0, 120, 1280, 0}, title);
    ke::TextStyle label;
    label.size = 48;
    label.effect = ke::TextEffect::Shadow;
    ke::drawText(r, "ＨＰ ３０／３０　所持金 １２０Ｇ　Lv.5", {60, 300, 0, 0}, label);
    label.size = 56;
    ke::drawText(r, "メニュー：アイテム・セーブ・設定", {60, 380, 0, 0}, label);

    // The say dialog: a panel at the bottom, a name plate, wrapped lines, one line typing.
    ke::Rect panel{40, 1280, 1200, 560};
    r.fillScreen(panel, ke::Color::rgb8(16, 16, 28, 235));
    r.fillScreen({panel.x + 8, panel.y + 8, panel.w - 16, 4}, ke::Color::rgb8(200, 190, 150));
    ke::TextStyle name;
    name.size = 64;
    name.color = ke::Color::rgb8(255, 210, 120);
    ke::drawText(r, "兵士", {panel.x + 48, panel.y + 40, 0, 0}, name);
    ke::TextStyle text;
    text.size = 64;
    ke::Rect body{panel.x + 48, panel.y + 130, panel.w - 96, 0};
    std::string say = "見張りの兵士に見つかってしまった。「牢屋のカギ」を手に入れた！……でも、これで１回目だ。";
    ke::drawText(r, say, body, text);

    ke::Rect typed{60, 520, 1160, 0};
    std::string line = "「おじいさんの手紙」を使った。ふるえる手で、封筒を差し出した――。";
    int n = ke::glyphCount(line);
    ke::drawText(r, line, typed, text, n * 2 / 3);
    ke::TextStyle small;
    small.size = 48;
    small.color = ke::Color::rgb8(180, 200, 190);
    ke::drawText(r, "↑ typing: " + std::to_string(n * 2 / 3) + " of " + std::to_string(n) + " glyphs", {60, 700, 0, 0}, small);
    ke::TextStyle s12 = text;
    s12.fontPixels = 12;
    ke::drawText(r, "12 px: 見張りの兵士に見つかってしまった", {60, 860, 0, 0}, s12);
    ke::TextStyle s14 = text;
    s14.fontPixels = 14;
    ke::drawText(r, "14 px: 見張りの兵士に見つかってしまった", {60, 960, 0, 0}, s14);
    ke::TextStyle s16 = text;
    s16.fontPixels = 16;
    ke::drawText(r, "16 px: 見張りの兵士に見つかってしまった", {60, 1060, 0, 0}, s16);

    ke::TextStyle s8 = text;
    s8.fontPixels = 8;
    ke::drawText(r, "8 px: 見張りの兵士に見つかってしまった", {60, 1160, 0, 0}, s8);

    ke::TextScale sc = ke::TextSystem::instance().pickScale(text.size, r.referenceScale());
    std::printf("textshot: %dx%d window, dialogue text %d px font x %d\n", w, h, sc.font ? sc.font->pixelSize() : 0,
                sc.multiple);
    bool ok = r.screenshot(argv[1]);
    // A nearest-neighbour close-up of the dialogue's first lines beside it (OUT-zoom.png), to
    // check pixel by pixel that every font pixel is an even block of window pixels.
    std::vector<uint8_t> px;
    int ww = 0, wh = 0;
    if (ok && r.readPixels(px, ww, wh)) {
        ke::Vec2 a = r.referenceToWindow({body.x - 8, body.y - 8});
        int cx = static_cast<int>(a.x), cy = static_cast<int>(a.y), cw = std::min(240, ww - cx), ch = std::min(90, wh - cy);
        const int zoom = 4;
        std::vector<uint8_t> out(static_cast<size_t>(cw) * zoom * ch * zoom * 4);
        for (int y = 0; y < ch * zoom; ++y)
            for (int x = 0; x < cw * zoom; ++x)
                for (int c = 0; c < 4; ++c)
                    out[(static_cast<size_t>(y) * cw * zoom + x) * 4 + c] =
                        c == 3 ? 255 : px[(static_cast<size_t>(cy + y / zoom) * ww + cx + x / zoom) * 4 + c];
        std::string zoomPath = argv[1];
        zoomPath = zoomPath.substr(0, zoomPath.rfind('.')) + "-zoom.png";
        ok = stbi_write_png(zoomPath.c_str(), cw * zoom, ch * zoom, 4, out.data(), cw * zoom * 4) != 0;
    }
    ke::TextSystem::instance().clearCache();
    r.shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
