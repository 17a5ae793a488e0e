#include "game/story/endings/ClosingRoll.hpp"

#include "engine/gfx/Atlas.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Npc.hpp"

namespace {
constexpr const char* STUDIO = "Kestrune II 制作チーム";
constexpr const char* PICTURE = "endroll_to_be_continued";
const ke::Rect PICTURE_RECT{160, 560, 960, 600};  // 64 x 40 art pixels, 15 reference pixels each
constexpr ke::Color DIM{0.25f, 0.25f, 0.3f, 1};     // the picture's colour as its reveal begins

ke::TweenHandle TweenColor(ke::Image& image, ke::Color to, float seconds) {
    ke::Image* img = &image;
    const ke::Color from = image.color;
    return ke::Tweens::to<float>([] { return 0.0f; },
                                 [img, from, to](float t) {
                                     img->color = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                                   from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
                                 },
                                 1.0f, seconds)
        .setLink(image.aliveToken())
        .handle();
}
}  // namespace

const std::vector<ScrollText::Line>& ClosingRoll::StaffLines() {
    static const std::vector<ScrollText::Line> lines = {
        {"Kestrune II", true},
        {"物語", true}, {STUDIO},
        {"ドット絵", true}, {STUDIO},
        {"音楽・効果音", true}, {STUDIO},
        {"プログラム", true}, {STUDIO},
        {"フォント", true},
        {"東雲フォント"}, {"Yasuyuki Furukawa, /efont/ Project"}, {"Public Domain"},
        {"美咲フォント"}, {"Num Kadoma"}, {"美咲フォントのライセンス（自由に利用可）"},
        {"ライブラリ", true},
        {"SDL2"}, {"Sam Lantinga"}, {"zlib License"},
        {"OpenAL Soft"}, {"the OpenAL team"}, {"LGPL-2+"},
        {"Box2D"}, {"Erin Catto and contributors"}, {"MIT (Expat)"},
        {"stb"}, {"Sean Barrett"}, {"Public Domain / MIT (Expat)"},
        {"JSON for Modern C++"}, {"Niels Lohmann"}, {"MIT (Expat)"},
        {"libvorbis / libogg"}, {"Xiph.Org Foundation"}, {"BSD-3-Clause"},
        {"zlib"}, {"Jean-loup Gailly, Mark Adler"}, {"zlib License"},
        {"開発ツール", true},
        {"GCC"}, {"Free Software Foundation"}, {"GPL-3+（GCC Runtime Library Exception）"},
        {"CMake"}, {"Kitware, Inc."}, {"BSD-3-Clause"},
        {"ccache"}, {"Andrew Tridgell ほか"}, {"GPL-3+"},
        {"Python"}, {"Python Software Foundation"}, {"PSF License"},
        {"GoogleTest"}, {"Google Inc."}, {"BSD-3-Clause"},
        {"制作", true}, {STUDIO},
        {"遊んでくれて、ありがとう！", true},
    };
    return lines;
}

ClosingRoll::Parts ClosingRoll::Make(ke::GameObject& layer) {
    Parts parts;
    parts.roll = &StoryCanvas::MakeScrollText(layer, "_scrollText", StaffLines());
    const ke::SpriteFrame* frame = ke::Atlases::findFrame(PICTURE);
    parts.picture = &StoryCanvas::MakePicture(layer, "_toBeContinuedImage", PICTURE_RECT, frame ? frame->region : ke::TextureRegion{},
                                              ke::Image::FillMethod::Vertical);
    parts.picture->color = DIM;
    parts.picture->gameObject().setActive(false);
    return parts;
}

ke::Task ClosingRoll::Roll(ScrollText& roll, float seconds) {
    roll.ScrollTo(-roll.Height(), seconds);
    co_await ke::wait(seconds);
}

ke::Task ClosingRoll::ShowPicture(ke::Image& picture) {
    co_await ke::wait(1);
    picture.gameObject().setActive(true);
    TweenColor(picture, ke::Color::white(), 3);
    StoryCanvas::TweenFill(picture, 1, 3);
    co_await ke::wait(3);
    co_await ke::wait(2);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(3);
    TweenColor(picture, {1, 1, 1, 0}, 3);
    co_await ke::wait(3);
    co_await ke::wait(1.5);
}

ke::Task ClosingRoll::ChickenEnters(Npc& chicken, Character::Speed speed) {
    chicken.Fade(1, 1.5f);
    co_await chicken.MoveX(0, speed);
    chicken.ChangeAnimation(CharacterDirection::DOWN, Character::Status::WALK);
    co_await ke::nextFrame();
    co_await ke::wait(1);
}
