// "StoryCanvasLab": the development scene of the story canvases, made in code. It rolls a staff
// list, reveals a picture by a radial fill, shows the four battle bars and takes a blow on each
// every few seconds, and opens the tutorial panel; its OK opens the switch panel, whose decide or
// cancel opens the tutorial again.
//   goto StoryCanvasLab      button PushLabTutorialOkButton      button PushLabSwitch B
#include "game/characters/Effects.hpp"
#include "game/stage/StoryScene.hpp"
#include "game/widgets/StoryCanvas.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
class StoryCanvasLab : public StoryScene {
public:
    void Build(ke::Scene&) override {
        _roll = &StoryCanvas::MakeScrollText(*Canvas(), "ScrollText",
                                             {{"スタッフ", true}, {"企画・シナリオ"}, {"ドット絵"}, {"音楽", true}, {"作曲"}, {"効果音"}});
        _picture = &StoryCanvas::MakePicture(*Canvas(), "Picture", {240, 300, 800, 500}, {}, ke::Image::FillMethod::Radial360);
        _picture->color = WindowKit::GOLD;
        _bars = &StoryCanvas::MakeBattleBars(Root(), {{"レイン", 50}, {"シグルド", 50}, {"フレイア", 50}}, {"マンティコア", 200});
        _tutorial = &StoryCanvas::MakeTutorialPanel(Root(), "TutorialPanel", "操作説明",
                                                    "画面をなぞると歩く。\n人や物の前で「調べる」を押すと話したり調べたりできる。",
                                                    "PushLabTutorialOkButton", [this] { _switches->Show(); });
        _switches = &StoryCanvas::MakeSwitchPanel(
            Root(), "SwitchPanel", "排水スイッチ", {"A", "B", "C"}, "PushLabSwitch", "PushLabDecideButton",
            "PushLabCancelButton", [this](const std::vector<bool>&) { _tutorial->Show(); }, [this] { _tutorial->Show(); });
    }

protected:
    ke::Task Start() override {
        co_await Reveal(0.5f);
        _roll->ScrollTo(-_roll->Height(), 20);
        StoryCanvas::TweenFill(*_picture, 1, 3);
        _bars->ShowAll();
        co_await ke::wait(1);
        _tutorial->Show();
        for (int blow = 0; blow < 8; ++blow) {
            co_await ke::wait(2);
            _bars->Bar(static_cast<size_t>(blow) % 3).Decrease(10);
            _bars->Boss().Decrease(25);
        }
    }

private:
    ScrollText* _roll = nullptr;
    ke::Image* _picture = nullptr;
    BattleBars* _bars = nullptr;
    StoryPanel* _tutorial = nullptr;
    SwitchPanel* _switches = nullptr;
};

const StorySceneRegistration<StoryCanvasLab> registration{"StoryCanvasLab"};
}  // namespace
