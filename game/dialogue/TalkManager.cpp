#include "game/dialogue/TalkManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/Assets.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/dialogue/MenuDialogExtension.hpp"
#include "game/dialogue/SayDialogExtension.hpp"
#include "game/dialogue/WriterAudioExtension.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/widgets/WindowKit.hpp"


namespace {
constexpr float W = ke::Renderer::REFERENCE_WIDTH;
constexpr float H = ke::Renderer::REFERENCE_HEIGHT;
bool hasTag(const std::vector<std::string>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// "portrait:angry" among the line's tags, else empty (the speaker as they are now).
std::string portraitName(const ke::dialogue::Line& line) {
    for (const auto& t : line.tags)
        if (t.rfind("portrait:", 0) == 0) return t.substr(9);
    return "";
}

// The speaker walking the room undressed: the player is the model the speaker's "naked" portrait
// shows (Sigurd in the jail and the underground before he finds his gear, Rain in his underclothes).
bool undressedNow(const ke::dialogue::Speaker& speaker) {
    const std::string* naked = speaker.portrait("naked");
    auto* saves = SaveDataManager::InstanceIfPresent();
    if (!naked || !PlayerManager::Current() || !saves || !saves->IsReady()) return false;
    return *naked == "portrait/" + saves->GameData().GetPlayableCharacter();
}

// The frame for a line: its face ("angry"), undressed when the speaker is ("naked_angry"), falling
// back to the plain undressed or default face the art has. A line tagged "default" shows the
// speaker as drawn, whatever the player wears (the town before the jail, told in flashback).
const std::string* portraitFrame(const ke::dialogue::Speaker& speaker, const ke::dialogue::Line& line) {
    std::string face = portraitName(line);
    if (face.empty()) face = undressedNow(speaker) ? "naked" : "default";
    else if (face != "default" && face.rfind("naked", 0) != 0 && undressedNow(speaker)) face = "naked_" + face;
    for (const std::string& name : {face, face.rfind("naked", 0) == 0 ? std::string("naked") : face, std::string("default")})
        if (const std::string* frame = speaker.portrait(name)) return frame;
    return nullptr;
}

void BuildTalk(ke::Scene& scene) {
    auto& root = scene.createObject("TalkManager");
    auto& tm = root.addComponent<TalkManager>();
    tm._writerAudio = &root.addComponent<WriterAudioExtension>();

    auto& canvasObject = root.addChild("TalkCanvas");
    canvasObject.addComponent<ke::Canvas>().sortOrder = TalkManager::SORT_ORDER;
    canvasObject.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});

    auto& portraits = canvasObject.addChild("PortraitStage");
    portraits.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H - TalkManager::PANEL_HEIGHT - TalkManager::PANEL_BOTTOM_OFFSET});
    tm._portraits = &portraits.addComponent<PortraitStageView>();
    tm._portraits->speakers = [&tm]() -> const ke::dialogue::SpeakerTable& { return tm.Speakers(); };

    // The say dialog: the whole screen catches taps; the panel at the bottom shows the line.
    auto& sayObject = canvasObject.addChild("SayDialog");
    sayObject.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    auto& sayGroup = sayObject.addComponent<ke::CanvasGroup>();
    auto& tap = sayObject.addComponent<SayTapArea>();
    auto& say = sayObject.addComponent<SayDialogExtension>();
    tap.dialog = &say;
    say.canvasGroup = &sayGroup;
    say.writerAudio = tm._writerAudio;
    tm._sayDialog = &say;

    auto& panel = sayObject.addChild("Panel");
    tm._sayDialogPanel = &panel.addComponent<ke::UIRect>(ke::Rect{0, 0, W, TalkManager::PANEL_HEIGHT});
    auto& frame = panel.addChild("Frame");
    frame.addComponent<ke::UIRect>(ke::Rect{24, 56, W - 48, TalkManager::PANEL_HEIGHT - 56});
    WindowKit::FrameArt(frame.addComponent<ke::Image>(), "window_frame", 6, ke::Color::rgb8(52, 40, 72));

    auto& character = panel.addChild("Character");
    character.addComponent<ke::UIRect>(ke::Rect{64, 136, 208, 208});
    WindowKit::FrameArt(character.addComponent<ke::Image>(), "window_dark", 5, ke::Color::rgb8(24, 20, 40));
    auto& picture = character.addChild("Picture");
    picture.addComponent<ke::UIRect>(ke::Rect{8, 8, 192, 192});
    auto& pictureImage = picture.addComponent<ke::Image>();
    pictureImage.raycastTarget = false;
    say.characterImage = &character;
    say.characterPicture = &pictureImage;
    character.setActive(false);

    auto& story = panel.addChild("StoryText");
    say.storyRect = &story.addComponent<ke::UIRect>(ke::Rect{96, 136, W - 56 - 96, 340});
    auto& text = story.addComponent<SayText>();
    text.dialog = &say;
    text.style.size = 52;  // 18 full-width characters a line beside the portrait
    text.style.color = WindowKit::DARK_INK;  // on the parchment of the frame
    text.style.lineSpacing = 0.3f;

    auto& plate = panel.addChild("NamePlate");
    plate.addComponent<ke::UIRect>(ke::Rect{56, 0, 420, 112});
    WindowKit::FrameArt(plate.addComponent<ke::Image>(), "window_dark", 5, ke::Color::rgb8(24, 20, 40));
    auto& nameObject = plate.addChild("NameText");
    nameObject.addComponent<ke::UIRect>(ke::Rect{0, 4, 420, 104});
    auto& name = nameObject.addComponent<ke::Label>();
    name.style.size = 56;
    name.style.align = ke::TextAlign::Center;
    name.style.valign = ke::TextVAlign::Middle;
    name.style.effect = ke::TextEffect::Shadow;
    name.wrap = false;
    say.nameplate = &plate;
    say.nameText = &name;
    say.SetActive(false);

    // The menu dialog: a column of option buttons above the say dialog; drawn (and hit) on top.
    auto& menuObject = canvasObject.addChild("MenuDialog");
    menuObject.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    auto& menu = menuObject.addComponent<MenuDialogExtension>();
    menu.canvasGroup = &menuObject.addComponent<ke::CanvasGroup>();
    menu.sayDialog = &say;
    // The world dims a little behind the options, so the question stands out.
    auto& shade = menuObject.addChild("Shade");
    shade.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H - TalkManager::PANEL_HEIGHT - TalkManager::PANEL_BOTTOM_OFFSET});
    shade.addComponent<ke::Image>().color = ke::Color::rgb8(8, 6, 14).withAlpha(0.35f);
    for (int i = 0; i < TalkManager::OPTION_BUTTONS; ++i)
        WindowKit::CaptionButton(menuObject, "Option" + std::to_string(i + 1), {120, 0, W - 240, 150}, " ", nullptr, false, 60);
    menu.Create();
    menu.SetActive(false);
    tm._menuDialog = &menu;
    tm.InitializePosition();
}

nlohmann::json DumpDialogue() {
    auto* tm = TalkManager::InstanceIfPresent();
    nlohmann::json j = {{"speaker", ""}, {"text", ""}, {"typing", false}, {"shown", false},
                        {"menu", false}, {"options", nlohmann::json::array()}};
    bool executing = false;
    for (auto* f : ke::SceneManager::instance().findObjectsOfType<FlowchartComponent>())
        executing |= f->HasExecutingBlocks();
    j["executing"] = executing;
    if (!tm) return j;
    if (auto* say = tm->SayDialog(); say && say->IsShowing() && !say->Text().empty()) {
        j["speaker"] = say->NameShown();
        j["text"] = say->Text();
        j["typing"] = say->IsTyping();
        // Markup the dialog honours: emphasised glyph ranges [first, end) and pauses (glyph, seconds).
        nlohmann::json emphasis = nlohmann::json::array(), pauses = nlohmann::json::array();
        for (auto [first, end] : say->Emphasis()) emphasis.push_back({first, end});
        for (auto [at, seconds] : say->Pauses()) pauses.push_back({at, std::round(seconds * 1000.0) / 1000.0});
        j["emphasis"] = emphasis;
        j["pauses"] = pauses;
    }
    if (auto* say = tm->SayDialog()) j["shown"] = say->IsShowing();
    if (tm->_sayDialogPanel) j["boxTop"] = tm->_sayDialogPanel->rect.y;  // reference pixels
    if (auto* menu = tm->MenuDialog()) {
        j["menu"] = menu->IsShow();
        for (auto& o : menu->ShownOptions()) j["options"].push_back({{"text", o.text}, {"enabled", o.interactable}});
    }
    if (auto* stage = tm->Portraits()) {
        nlohmann::json p = nlohmann::json::array();
        for (auto& c : stage->characters()) p.push_back({{"id", c.id}, {"portrait", c.portrait}, {"dimmed", c.dimmed}});
        j["portraits"] = p;
    }
    return j;
}

// <<portrait ID [NAME]>> puts a character on the portrait stage, <<portrait_hide ID>> takes it
// off, <<portrait_clear>> empties the stage.
void RegisterPortraitCommands() {
    auto stage = [] { auto* tm = TalkManager::InstanceIfPresent(); return tm ? tm->Portraits() : nullptr; };
    FlowchartComponent::AddSharedCommand("portrait", [stage](const ke::dialogue::Command& c, std::function<void()> done) {
        if (c.args.empty()) return false;
        if (auto* s = stage()) s->show(c.args[0], c.args.size() > 1 ? c.args[1] : "default");
        done();
        return true;
    });
    FlowchartComponent::AddSharedCommand("portrait_hide", [stage](const ke::dialogue::Command& c, std::function<void()> done) {
        if (c.args.empty()) return false;
        if (auto* s = stage()) s->hide(c.args[0]);
        done();
        return true;
    });
    FlowchartComponent::AddSharedCommand("portrait_clear", [stage](const ke::dialogue::Command&, std::function<void()> done) {
        if (auto* s = stage()) s->clear();
        done();
        return true;
    });
}
}  // namespace

// --- portraits -----------------------------------------------------------------------------------

void PortraitStageView::draw(ke::Renderer& r, ke::Rect abs, float alpha) {
    const auto& cs = stage.characters();
    if (cs.empty() || !speakers) return;
    const ke::dialogue::SpeakerTable& table = speakers();
    constexpr float SIZE = 240, GAP = 40;  // a 48-pixel portrait at five reference pixels a pixel
    float total = cs.size() * SIZE + (cs.size() - 1) * GAP;
    float x = abs.x + (abs.w - total) * 0.5f;
    float y = abs.y + abs.h - SIZE - 40;
    const ke::TextureRegion backing = ke::uiRegion("window_dark");
    for (const auto& c : cs) {
        const ke::dialogue::Speaker* sp = table.find(c.id);
        const std::string* frameName = sp ? sp->portrait(c.portrait) : nullptr;
        if (!frameName && sp) frameName = sp->portrait("default");
        const ke::SpriteFrame* frame = frameName ? ke::Atlases::findFrame(*frameName) : nullptr;
        if (frame) {
            if (backing.valid()) r.drawScreenNineSlice(backing, {x - 16, y - 16, SIZE + 32, SIZE + 32}, 5, 8, ke::Color{1, 1, 1, alpha});
            float k = c.dimmed ? 0.42f : 1.0f;
            int scale = std::max(1, int(SIZE) / std::max(1, frame->width()));
            float inset = (SIZE - frame->width() * scale) * 0.5f;
            ke::drawUiImage(r, *frame, {x + inset, y + inset}, scale, ke::Color{k, k, k, alpha});
        }
        x += SIZE + GAP;
    }
}

// --- the manager ---------------------------------------------------------------------------------

ke::dialogue::PortraitStage* TalkManager::Portraits() const { return _portraits ? &_portraits->stage : nullptr; }

void TalkManager::Initialize() { DialogueView::SetCurrent(this); }

void TalkManager::onDestroy() {
    if (DialogueView::Current() == this) DialogueView::SetCurrent(nullptr);
}

void TalkManager::InitializePosition() {
    if (!_sayDialogPanel) return;
    // Just above the bottom of the screen, or of its safe area on a phone with a home bar.
    ke::Rect safe = DeviceScreen::SafeArea();
    float bottom = safe.y + safe.h;  // the screen's own bottom, below the base layout on a tall phone
    _sayDialogPanel->rect.x = 0;
    _sayDialogPanel->rect.y = bottom - PANEL_BOTTOM_OFFSET - PANEL_HEIGHT;
    float top = _sayDialogPanel->rect.y;
    if (_menuDialog) {
        _menuDialog->areaTop = std::max(0.0f, safe.y) + 160;
        _menuDialog->areaBottom = top - 40;
    }
    if (_portraits)
        if (auto* r = _portraits->gameObject().getComponent<ke::UIRect>()) r->rect.h = top;
}

bool TalkManager::PlaceForPlayer() {
    if (!_sayDialogPanel) return false;
    ke::Rect safe = DeviceScreen::SafeArea();
    const float bottomY = safe.y + safe.h - PANEL_BOTTOM_OFFSET - PANEL_HEIGHT;
    bool top = false;
    auto* p = PlayerManager::Current();
    // With options on screen the box keeps its place under them.
    bool options = _menuDialog && _menuDialog->gameObject().activeSelf();
    if (p && p->gameObject().activeInHierarchy() && !options) {
        ke::Vec2 foot = p->gameObject().position();
        // The one talked to stands a tile below a player facing down.
        if (p->Direction() == CharacterDirection::DOWN) foot.y -= 1.0f;
        top = ke::Renderer::instance().worldToReference(foot).y > bottomY - 20;
    }
    _sayDialogPanel->rect.y = top ? safe.y + PANEL_TOP_OFFSET : bottomY;
    return top;
}

const ke::dialogue::SpeakerTable& TalkManager::Speakers() {
    if (!_speakersLoaded) {
        _speakersLoaded = true;
        std::vector<ke::dialogue::Error> errors;
        auto path = Assets::Find("dialogue/speakers.json");
        if (auto table = ke::dialogue::SpeakerTable::load(path, errors)) _speakers = std::move(*table);
        for (auto& e : errors) ke::Log::error("speakers: " + e.file + ":" + std::to_string(e.line) + ": " + e.message);
    }
    return _speakers;
}

void TalkManager::TakeOwner(bool (*waitsFor)(const ke::dialogue::Flowchart&)) {
    _hasOwner = false;
    for (auto* f : ke::SceneManager::instance().findObjectsOfType<FlowchartComponent>())
        if (waitsFor(f->Raw())) {
            _owner = f->aliveToken();
            _hasOwner = true;
        }
}

void TalkManager::update() {
    if (!_hasOwner || !_owner.expired()) return;
    _hasOwner = false;
    if (_menuDialog && _menuDialog->gameObject().activeSelf()) _menuDialog->Abandon();
    if (_sayDialog && _sayDialog->gameObject().activeSelf()) _sayDialog->HideNow();
}

void TalkManager::ShowLine(const ke::dialogue::Line& line, std::function<void()> onRead) {
    TakeOwner([](const ke::dialogue::Flowchart& f) { return f.state() == ke::dialogue::Flowchart::State::Line; });
    if (_menuDialog && (_menuDialog->IsShow() || _menuDialog->gameObject().activeSelf())) _menuDialog->Abandon();
    if (!_sayDialog) {
        if (onRead) onRead();
        return;
    }
    const ke::dialogue::Speaker* speaker = nullptr;
    if (!line.speaker.empty()) {
        speaker = Speakers().find(line.speaker);
        if (!speaker) {
            _unknown = ke::dialogue::Speaker{};
            _unknown.id = line.speaker;
            speaker = &_unknown;
        }
    }
    _sayDialog->SetCharacter(speaker);
    // Placed as the box comes up; a box already showing keeps its place through the talk.
    if (!_sayDialog->IsShowing()) PlaceForPlayer();
    // The speaker's portrait beside the text, when the art has one (and no portrait stage shows them).
    if (speaker && _sayDialog->characterImage && _sayDialog->characterPicture) {
        const std::string* frame = portraitFrame(*speaker, line);
        auto* stage = Portraits();
        bool onStage = stage && stage->isPresent(speaker->id);
        _sayDialog->characterPicture->region = frame && !onStage ? ke::uiRegion(*frame) : ke::TextureRegion{};
        _sayDialog->characterImage->setActive(_sayDialog->characterPicture->region.valid());
    }
    std::string key = line.block + "#" + (line.id.empty() ? std::to_string(line.sourceLine) : line.id);
    _sayDialog->alreadyRead = _readLines.count(key) > 0;
    _sayDialog->Say(line.speaker.empty() ? line.text : line.body,
                    line.speaker.empty() ? line.attributes : line.bodyAttributes,
                    [this, key, onRead = std::move(onRead)] {
        _readLines.insert(key);
        if (onRead) onRead();
    });
}

void TalkManager::ShowOptions(const std::vector<ke::dialogue::Option>& options, std::function<void(size_t)> onChosen) {
    if (!_menuDialog) return;
    // The option content runs on the object of the flowchart that asks.
    FlowchartComponent* host = nullptr;
    for (auto* f : ke::SceneManager::instance().findObjectsOfType<FlowchartComponent>())
        if (f->Raw().isAwaitingOption()) host = f;
    // With nothing that can be chosen the menu could never close: the dialogue ends instead.
    if (std::none_of(options.begin(), options.end(), [](const ke::dialogue::Option& o) { return o.available; })) {
        ke::Log::error("dialogue: no option can be chosen; the dialogue ends");
        _menuDialog->Abandon();
        if (host) host->StopAllBlocks();
        return;
    }
    TakeOwner([](const ke::dialogue::Flowchart& f) { return f.isAwaitingOption(); });
    auto& menu = *_menuDialog;
    menu.SetActive(true);
    menu.Clear();
    for (size_t i = 0; i < options.size(); ++i) {
        const auto& o = options[i];
        // An unavailable option shows disabled; tagged #hide it is left out but keeps its slot.
        bool hide = !o.available && hasTag(o.tags, "hide");
        MenuBlock block{host, [onChosen, i] { onChosen(i); }};
        if (!menu.AddOption(o.text, o.available, hide, block)) break;
    }
}

void TalkManager::HideDialogs() {
    if (_menuDialog && _menuDialog->gameObject().activeSelf()) _menuDialog->Abandon();
    if (_sayDialog && _sayDialog->gameObject().activeSelf()) _sayDialog->FadeWhenDone();
}

bool TalkManager::IsShowingMenu() const { return _menuDialog && _menuDialog->IsShow(); }

void RegisterTalk() {
    SceneRegistry::Get().talkParts.push_back(BuildTalk);
    GameHooks::Get().afterTalkLoaded.push_back([] {
        if (auto* tm = TalkManager::Instance()) tm->Initialize();
    });
    StateDump::Get().Add("dialogue", DumpDialogue);
    RegisterPortraitCommands();
}
