/*
 * Holds the table of handlers every stage answers to by name, which dialogue lines use to move
 * figures, camera, music and lights. Each entry carries a usage string and one function, run at
 * once or awaited as a sequence. Bind ties an entry to a stage and puts the word check in front of
 * it, so a function indexes its words only after CheckBuiltInWords has matched them to the usage.
 * RunStageHandler then runs the bound handler and reports when it is done. FigureGestures offers
 * the same gesture functions to scripts that want handlers of their own for one figure.
 */
#include "game/stage/StageCommands.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/tween/Ease.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StoryScene.hpp"

namespace {

using Type = OnceEmotions::Type;

// --- reading the words ------------------------------------------------------------------------------

std::optional<float> Number(const std::string& s) {
    // The whole word has to be a number: "1.5" gives 1.5, while "1.5s", "+1" and an empty word
    // give nothing. from_chars ignores the locale, so the decimal mark is a point on every system.
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The result has three states, so callers test the optional itself before its value: "off" is a
// valid answer holding false, an unknown word is no answer.
std::optional<bool> Switch(const std::string& s) {
    if (s == "true" || s == "on" || s == "1") return true;
    if (s == "false" || s == "off" || s == "0") return false;
    return std::nullopt;
}

// Relies on the balloon types being numbered from 0 up to TYPE_COUNT without gaps. The spelling is
// the one TypeName gives, the same that ends the ShowPlayerEmotion handler names.
std::optional<Type> EmotionType(const std::string& s) {
    for (int i = 0; i < OnceEmotions::TYPE_COUNT; ++i)
        if (s == OnceEmotions::TypeName(static_cast<Type>(i))) return static_cast<Type>(i);
    return std::nullopt;
}

// Returned by reference to one static map, because callers compare the iterator from one call's
// find() with the end() of another call.
const std::map<std::string, ke::Ease>& Eases() {
    using E = ke::Ease;
    static const std::map<std::string, E> m = {
        {"Linear", E::Linear},         {"InSine", E::InSine},         {"OutSine", E::OutSine},
        {"InOutSine", E::InOutSine},   {"InQuad", E::InQuad},         {"OutQuad", E::OutQuad},
        {"InOutQuad", E::InOutQuad},   {"InCubic", E::InCubic},       {"OutCubic", E::OutCubic},
        {"InOutCubic", E::InOutCubic}, {"InQuart", E::InQuart},       {"OutQuart", E::OutQuart},
        {"InOutQuart", E::InOutQuart}, {"InQuint", E::InQuint},       {"OutQuint", E::OutQuint},
        {"InOutQuint", E::InOutQuint}, {"InExpo", E::InExpo},         {"OutExpo", E::OutExpo},
        {"InOutExpo", E::InOutExpo},   {"InCirc", E::InCirc},         {"OutCirc", E::OutCirc},
        {"InOutCirc", E::InOutCirc},   {"InElastic", E::InElastic},   {"OutElastic", E::OutElastic},
        {"InOutElastic", E::InOutElastic}, {"InBack", E::InBack},     {"OutBack", E::OutBack},
        {"InOutBack", E::InOutBack},   {"InBounce", E::InBounce},     {"OutBounce", E::OutBounce},
        {"InOutBounce", E::InOutBounce},
    };
    return m;
}

// Camera and figures have separate speed enums that share some names. The camera knows five of
// them; VERY_SLOW, DASH and LIMITED_EXPRESS exist for figures only.
std::optional<CameraController::Speed> CameraSpeed(const std::string& s) {
    using S = CameraController::Speed;
    static const std::map<std::string, S> m = {
        {"SLOW", S::SLOW}, {"RELAXED", S::RELAXED}, {"NORMAL", S::NORMAL}, {"FAST", S::FAST}, {"VERY_FAST", S::VERY_FAST}};
    auto it = m.find(s);
    return it == m.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Character::Speed> WalkSpeed(const std::string& s) {
    using S = Character::Speed;
    static const std::map<std::string, S> m = {{"VERY_SLOW", S::VERY_SLOW}, {"SLOW", S::SLOW}, {"RELAXED", S::RELAXED},
                                               {"NORMAL", S::NORMAL},       {"FAST", S::FAST}, {"VERY_FAST", S::VERY_FAST},
                                               {"DASH", S::DASH},           {"LIMITED_EXPRESS", S::LIMITED_EXPRESS}};
    auto it = m.find(s);
    return it == m.end() ? std::nullopt : std::optional(it->second);
}

// One line in the log for a handler given words it cannot use; the dialogue goes on.
void Refuse(const std::string& name, const HandlerArgs& args, const std::string& why) {
    // Rebuilds the line as the script wrote it, so Jump with the words "_chicken 0" is logged as
    // <<Jump _chicken 0>>. The function returns void, which lets a handler refuse and leave in one
    // statement, with return or, in a coroutine, co_return.
    std::string text = name;
    for (auto& a : args) text += " " + a;
    ke::Log::error("dialogue: <<" + text + ">>: " + why);
}

// Used for log texts only, hence a "?" rather than a failure when the stage's object is in no
// scene.
std::string Scene(Stage& s) { return s.gameObject().scene() ? s.gameObject().scene()->name() : std::string("?"); }

// A camera move along one axis: the coordinate, then in any order an ease and a speed class or a
// duration in seconds.
ke::Task CameraAxis(Stage& stage, std::string name, HandlerArgs a, bool horizontal) {
    // The name and the words are taken by value, so this coroutine's frame owns them however long
    // the move lasts. The word check has made sure that a[0] is there.
    auto to = Number(a[0]);
    if (!to) co_return Refuse(name, a, "\"" + a[0] + "\" is not a coordinate");
    ke::Ease ease = ke::Ease::Linear;
    // The same defaults as Stage::CameraMoveX and Stage::CameraMoveY declare; change them
    // together.
    auto speed = horizontal ? CameraController::Speed::RELAXED : CameraController::Speed::NORMAL;
    std::optional<float> seconds;
    // Each further word is tried as an ease, then a speed, then a number of seconds. No word
    // belongs to two of these groups, so the order of the tests does not change the meaning. A
    // negative number fits none of them and is refused.
    for (size_t i = 1; i < a.size(); ++i) {
        if (auto e = Eases().find(a[i]); e != Eases().end()) ease = e->second;
        else if (auto s = CameraSpeed(a[i])) speed = *s;
        else if (auto n = Number(a[i]); n && *n >= 0) seconds = *n;
        else co_return Refuse(name, a, "\"" + a[i] + "\" is neither an ease, a speed (SLOW ... VERY_FAST) nor seconds");
    }
    // Without a camera there is nothing to move or wait for, and the dialogue goes on at once.
    auto* cam = CameraController::InstanceIfPresent();
    if (!cam) co_return;
    cam->DestroyTargetInfo();  // a scripted move fights the follow camera; GameResume follows again
    // With no duration given the stage works out the move from the speed class; with one, the
    // camera is driven directly below.
    if (!seconds) {
        if (horizontal) co_await stage.CameraMoveX(*to, speed, ease);
        else co_await stage.CameraMoveY(*to, speed, ease);
        co_return;
    }
    // Only the named axis changes. With the camera at (4, 7), "CameraMoveX 10 2" aims at (10, 7),
    // to be reached in 2 seconds.
    ke::Vec2 target = cam->Position();
    (horizontal ? target.x : target.y) = *to;
    cam->Move(target, *seconds, ease);
    // Move only starts the motion; waiting for the same time is what holds the dialogue until the
    // camera arrives.
    co_await ke::wait(*seconds);
}

// Shared by MoveX and MoveY. It ends when the figure's own move does, so the dialogue waits for
// the walk, and each refusal ends it before the figure has moved.
ke::Task FigureWalk(Stage& stage, std::string name, HandlerArgs a, bool horizontal) {
    Character* c = stage.FindFigure(a[0]);
    if (!c) co_return Refuse(name, a, "no figure named " + a[0] + " in " + Scene(stage));
    auto to = Number(a[1]);
    if (!to) co_return Refuse(name, a, "\"" + a[1] + "\" is not a coordinate");
    // A missing speed means NORMAL, while a misspelt one leaves the optional empty and is refused
    // below. The message there can read a[2], since only a given word can fail.
    auto speed = a.size() > 2 ? WalkSpeed(a[2]) : std::optional(Character::Speed::NORMAL);
    if (!speed) co_return Refuse(name, a, "\"" + a[2] + "\" is not a speed (VERY_SLOW ... LIMITED_EXPRESS)");
    if (horizontal) co_await c->MoveX(*to, *speed);
    else co_await c->MoveY(*to, *speed);
}

using Table = std::map<std::string, BuiltInHandler>;

// An empty usage makes the word check refuse any word given to the handler. As with the two
// helpers below, the whole entry is replaced, so a name registered twice keeps the later function.
void Now(Table& t, const std::string& name, std::function<void(Stage&)> f) {
    t[name] = {"", [f](Stage& s, const HandlerArgs&) { f(s); }, nullptr};
}
// Fills the second slot, the function that acts at once, and leaves the third null. Bind and
// RunStageHandler tell the two sorts of handler apart by which slot is set.
void NowWith(Table& t, const std::string& name, std::string usage, std::function<void(Stage&, const HandlerArgs&)> f) {
    t[name] = {std::move(usage), std::move(f), nullptr};
}
// The counterpart of NowWith: the function returns a sequence, and the dialogue goes on only when
// that has ended.
void Awaited(Table& t, const std::string& name, std::string usage, std::function<ke::Task(Stage&, const HandlerArgs&)> f) {
    t[name] = {std::move(usage), nullptr, std::move(f)};
}

// The loop that sets givesControl has to follow the registrations it names, since registering
// replaces the whole entry and would drop the mark. A handler added here that returns control to
// the player belongs in that list too, and its name there must match exactly, or t[n] creates an
// empty entry.
void AddControl(Table& t) {
    Now(t, "ActivateAfterEvent", [](Stage& s) { s.ActivateAfterEvent(); });
    Now(t, "DeactivateAfterEvent", [](Stage& s) { s.DeactivateAfterEvent(); });
    Now(t, "ForcefullyFlowchartFinishedAction", [](Stage& s) { s.ForcefullyFlowchartFinishedAction(); });
    Now(t, "GameStart", [](Stage& s) { s.GameStart(); });
    Now(t, "GameResume", [](Stage& s) { s.GameResume(); });
    Now(t, "ReachingEventStart", [](Stage& s) { s.ReachingEventStart(); });
    Now(t, "EventStartPreparation", [](Stage&) { EventManager::Instance()->EventStartPreparation(); });
    Now(t, "EventEndPreparation", [](Stage&) { EventManager::Instance()->EventEndPreparation(); });
    // These hand control back to the player (as the block ends, or at once).
    for (const char* n : {"ActivateAfterEvent", "ForcefullyFlowchartFinishedAction", "GameStart", "GameResume", "EventEndPreparation"})
        t[n].givesControl = true;
    Now(t, "CheckItems", [](Stage& s) { s.CheckItems(); });
    // The bracket makes each of the three words optional on its own, and they fill from the left:
    // "FadeDisplay 0.5" fades in over 0.5 seconds and keeps 1 for the interval and the fade-out.
    // The usage allows no fourth word, which keeps the index inside v.
    NowWith(t, "FadeDisplay", "[FADEIN INTERVAL FADEOUT]", [](Stage& s, const HandlerArgs& a) {
        float v[3] = {1, 1, 1};
        for (size_t i = 0; i < a.size(); ++i) {
            auto n = Number(a[i]);
            if (!n || *n < 0) return Refuse("FadeDisplay", a, "\"" + a[i] + "\" is not seconds");
            v[i] = *n;
        }
        s.FadeDisplay(v[0], v[1], v[2]);
    });
}

// The loop adds one handler per balloon type, such as ShowPlayerEmotionBikkuri, each holding its
// type's number. A type added to OnceEmotions gets its handler without a change here.
void AddPlayerGestures(Table& t) {
    Now(t, "JumpPlayer", [](Stage& s) { s.JumpPlayer(); });
    Now(t, "OneJumpPlayer", [](Stage& s) { s.OneJumpPlayer(); });
    Now(t, "ShakePlayer", [](Stage& s) { s.ShakePlayer(); });
    Now(t, "PlayerChangeDirectionUp", [](Stage& s) { s.PlayerChangeDirectionUp(); });
    Now(t, "PlayerChangeDirectionDown", [](Stage& s) { s.PlayerChangeDirectionDown(); });
    Now(t, "PlayerChangeDirectionLeft", [](Stage& s) { s.PlayerChangeDirectionLeft(); });
    Now(t, "PlayerChangeDirectionRight", [](Stage& s) { s.PlayerChangeDirectionRight(); });
    for (int i = 0; i < OnceEmotions::TYPE_COUNT; ++i)
        Now(t, std::string("ShowPlayerEmotion") + OnceEmotions::TypeName(static_cast<Type>(i)), [i](Stage& s) { s.ShowPlayerEmotion(i); });
    Now(t, "PlaySeBikkuri", [](Stage& s) { s.PlaySeBikkuri(); });
    Now(t, "PlaySeQuestion", [](Stage& s) { s.PlaySeQuestion(); });
}

void AddFigures(Table& t) {
    NowWith(t, "Jump", "FIGURE [TIMES]", [](Stage& s, const HandlerArgs& a) {
        // Two hops unless a count is given. The count is cut to a whole number when used, so 2.7
        // means 2 hops, and anything below 1 is refused because it would leave none.
        auto times = a.size() > 1 ? Number(a[1]) : std::optional(2.0f);
        if (!times || *times < 1) return Refuse("Jump", a, "\"" + a[1] + "\" is not a count of hops");
        if (Character* c = s.FindFigure(a[0])) FigureJump(*c, static_cast<int>(*times));
        else Refuse("Jump", a, "no figure named " + a[0] + " in " + Scene(s));
    });
    NowWith(t, "Shake", "FIGURE", [](Stage& s, const HandlerArgs& a) {
        if (Character* c = s.FindFigure(a[0])) FigureShake(*c);
        else Refuse("Shake", a, "no figure named " + a[0] + " in " + Scene(s));
    });
    NowWith(t, "Emotion", "FIGURE TYPE [silent]", [](Stage& s, const HandlerArgs& a) {
        auto type = EmotionType(a[1]);
        if (!type) return Refuse("Emotion", a, "\"" + a[1] + "\" is not a balloon (Bikkuri, Question, Find, ...)");
        if (a.size() > 2 && a[2] != "silent") return Refuse("Emotion", a, "the third word can only be \"silent\"");
        // The sound plays when the third word is left out; "silent" is the only word that gets
        // this far, so the word count alone decides.
        if (Character* c = s.FindFigure(a[0])) FigureEmotion(*c, *type, a.size() < 3);
        else Refuse("Emotion", a, "no figure named " + a[0] + " in " + Scene(s));
    });
    NowWith(t, "Face", "FIGURE DIRECTION", [](Stage& s, const HandlerArgs& a) {
        auto dir = CharacterDirectionFromName(a[1]);
        if (!dir) return Refuse("Face", a, "\"" + a[1] + "\" is not UP, DOWN, LEFT or RIGHT");
        if (Character* c = s.FindFigure(a[0])) FigureFace(*c, *dir);
        else Refuse("Face", a, "no figure named " + a[0] + " in " + Scene(s));
    });
    // Acts at once: the blinking runs on while the dialogue continues. A script that wants to wait
    // for it needs a wait of its own.
    NowWith(t, "Blink", "FIGURE SECONDS COUNT", [](Stage& s, const HandlerArgs& a) {
        Character* c = s.FindFigure(a[0]);
        auto seconds = Number(a[1]), count = Number(a[2]);
        if (!c) return Refuse("Blink", a, "no figure named " + a[0] + " in " + Scene(s));
        if (!seconds || !count || *seconds < 0 || *count < 1) return Refuse("Blink", a, "takes seconds and a count");
        c->Blink(*seconds, static_cast<int>(*count));
    });
    // The words arrive by reference and are not copied into this coroutine. They stay valid
    // because AwaitHandler keeps both the words and the handler in its frame until the sequence
    // ends.
    Awaited(t, "Fade", "FIGURE ALPHA [SECONDS]", [](Stage& s, const HandlerArgs& a) -> ke::Task {
        Character* c = s.FindFigure(a[0]);
        auto alpha = Number(a[1]);
        auto seconds = a.size() > 2 ? Number(a[2]) : std::optional(0.5f);
        if (!c) co_return Refuse("Fade", a, "no figure named " + a[0] + " in " + Scene(s));
        if (!alpha || !seconds || *seconds < 0) co_return Refuse("Fade", a, "takes an opacity (0 to 1) and seconds");
        // An opacity outside the range is pulled to the nearer end, 1.5 becoming 1, while negative
        // seconds are refused. Fade only starts the change, so the wait after it covers the same
        // time.
        c->Fade(std::clamp(*alpha, 0.0f, 1.0f), *seconds);
        co_await ke::wait(*seconds);
    });
    Awaited(t, "MoveX", "FIGURE X [SPEED]", [](Stage& s, const HandlerArgs& a) { return FigureWalk(s, "MoveX", a, true); });
    Awaited(t, "MoveY", "FIGURE Y [SPEED]", [](Stage& s, const HandlerArgs& a) { return FigureWalk(s, "MoveY", a, false); });
    // Makes the function for both Show and Hide. The word check looks up each name beforehand, so
    // if one of several is missing the whole line is refused and none of the objects is switched.
    auto showHide = [](bool show) {
        return [show](Stage& s, const HandlerArgs& a) {
            if (a.empty()) return Refuse(show ? "Show" : "Hide", a, "names no object");
            for (auto& name : a) {
                if (auto* o = s.FindObject(name)) o->setActive(show);
                else Refuse(show ? "Show" : "Hide", a, "no object named " + name + " in " + Scene(s));
            }
        };
    };
    NowWith(t, "Show", "NAME...", showHide(true));
    NowWith(t, "Hide", "NAME...", showHide(false));
}

void AddCamera(Table& t) {
    Awaited(t, "CameraMoveX", "X [EASE] [SPEED|SECONDS]", [](Stage& s, const HandlerArgs& a) { return CameraAxis(s, "CameraMoveX", a, true); });
    Awaited(t, "CameraMoveY", "Y [EASE] [SPEED|SECONDS]", [](Stage& s, const HandlerArgs& a) { return CameraAxis(s, "CameraMoveY", a, false); });
    // Aims at the spot where the object stands when the move begins; an object that walks on
    // meanwhile is not tracked. CameraFollow is the handler for that.
    Awaited(t, "CameraMoveTo", "NAME SECONDS [EASE]", [](Stage& s, const HandlerArgs& a) -> ke::Task {
        ke::GameObject* o = s.FindObject(a[0]);
        auto seconds = Number(a[1]);
        // Both searches go through the same map, so the comparison with end() below holds for
        // either. "Linear" is in the table, so only a word from the script can miss.
        auto ease = a.size() > 2 ? Eases().find(a[2]) : Eases().find("Linear");
        if (!o) co_return Refuse("CameraMoveTo", a, "no object named " + a[0] + " in " + Scene(s));
        if (!seconds || *seconds < 0) co_return Refuse("CameraMoveTo", a, "\"" + a[1] + "\" is not seconds");
        if (ease == Eases().end()) co_return Refuse("CameraMoveTo", a, "\"" + a[2] + "\" is not an ease");
        auto* cam = CameraController::InstanceIfPresent();
        if (!cam) co_return;
        // Dropped only after all the words have passed, so a refused line leaves the camera
        // following as before.
        cam->DestroyTargetInfo();
        cam->Move(o->position(), *seconds, ease->second);
        co_await ke::wait(*seconds);
    });
    // Takes up following again after a scripted camera move has dropped its target. With no word
    // it follows the player.
    NowWith(t, "CameraFollow", "[FIGURE]", [](Stage& s, const HandlerArgs& a) {
        Character* c = a.empty() ? s.FindFigure("Player") : s.FindFigure(a[0]);
        if (!c) return Refuse("CameraFollow", a, "no figure to follow in " + Scene(s));
        if (auto* cam = CameraController::InstanceIfPresent()) cam->StartTargetFollowing(&c->gameObject());
    });
}

void AddMusic(Table& t) {
    // Wraps a call on the audio manager so that the manager is looked up each time the handler
    // runs, not when the table is built. Where there is no audio the handler does nothing.
    auto audio = [](auto f) {
        return [f](Stage&) {
            if (auto* a = AudioManager::InstanceIfPresent()) f(*a);
        };
    };
    Now(t, "MuteBGM", audio([](AudioManager& a) { a.MuteBGM(); }));
    Now(t, "UnmuteBGM", audio([](AudioManager& a) { a.UnmuteBGM(); }));
    Now(t, "ToNormalPitchBGM", audio([](AudioManager& a) { a.ToNormalPitchBGM(); }));
    Now(t, "ToFastPitchBGM", audio([](AudioManager& a) { a.ToFastPitchBGM(); }));
    Now(t, "ToSlowPitchBGM", audio([](AudioManager& a) { a.ToSlowPitchBGM(); }));
    NowWith(t, "PitchBGM", "normal|fast|slow", [](Stage&, const HandlerArgs& a) {
        // The manager is tested inside each branch so that a wrong word is still logged when there
        // is no audio.
        auto* m = AudioManager::InstanceIfPresent();
        if (a[0] == "normal") { if (m) m->ToNormalPitchBGM(); }
        else if (a[0] == "fast") { if (m) m->ToFastPitchBGM(); }
        else if (a[0] == "slow") { if (m) m->ToSlowPitchBGM(); }
        else Refuse("PitchBGM", a, "\"" + a[0] + "\" is not normal, fast or slow");
    });
    NowWith(t, "PlayBGM", "MUSIC [SECONDS]", [](Stage&, const HandlerArgs& a) {
        auto seconds = a.size() > 1 ? Number(a[1]) : std::optional(AudioManager::TIME_TO_FADE);
        if (!seconds || *seconds < 0) return Refuse("PlayBGM", a, "\"" + a[1] + "\" is not seconds");
        auto* m = AudioManager::InstanceIfPresent();
        if (!m) return;
        // Asked only once a manager is there, since without one nobody can tell which music
        // exists.
        if (!m->HasBgm(a[0])) return Refuse("PlayBGM", a, "no music named " + a[0]);
        m->PlayBGM(a[0], std::max(*seconds, 0.01f));  // a fade of 0 s would divide by nothing
    });
    NowWith(t, "StopBGM", "[SECONDS]", [](Stage&, const HandlerArgs& a) {
        auto seconds = a.empty() ? std::optional(AudioManager::TIME_TO_FADE) : Number(a[0]);
        if (!seconds || *seconds < 0) return Refuse("StopBGM", a, "\"" + a[0] + "\" is not seconds");
        if (auto* m = AudioManager::InstanceIfPresent()) m->StopBGM(std::max(*seconds, 0.01f));
    });
}

void AddStageParts(Table& t) {
    NowWith(t, "SetCollider", "NAME true|false", [](Stage& s, const HandlerArgs& a) {
        auto on = Switch(a[1]);
        if (!on) return Refuse("SetCollider", a, "\"" + a[1] + "\" is not true or false");
        // The word check only proves that the object is on the map; the false result here tells
        // that it has no collider to switch.
        if (!s.SetCollider(a[0], *on)) Refuse("SetCollider", a, "no collider named " + a[0] + " in " + Scene(s));
    });
    NowWith(t, "Light", "NAME on|off", [](Stage& s, const HandlerArgs& a) {
        auto on = Switch(a[1]);
        if (!on) return Refuse("Light", a, "\"" + a[1] + "\" is not on or off");
        if (!s.SetLight(a[0], *on)) Refuse("Light", a, "no light named " + a[0] + " in " + Scene(s));
    });
    // Without seconds the change is immediate and the wait is for 0 seconds. The intensity has no
    // upper limit here, unlike the level of Darkness, which stays between 0 and 1.
    Awaited(t, "LightTo", "NAME INTENSITY [SECONDS]", [](Stage& s, const HandlerArgs& a) -> ke::Task {
        auto level = Number(a[1]);
        auto seconds = a.size() > 2 ? Number(a[2]) : std::optional(0.0f);
        if (!level || *level < 0 || !seconds || *seconds < 0) co_return Refuse("LightTo", a, "takes an intensity and seconds");
        if (!s.TweenLight(a[0], *level, *seconds)) co_return Refuse("LightTo", a, "no light named " + a[0] + " in " + Scene(s));
        co_await ke::wait(*seconds);
    });
    // The level is the light that remains, not the amount of darkness: "Darkness 0.3 2" brings the
    // room's light to 0.3 over 2 seconds and holds the dialogue for those 2 seconds.
    Awaited(t, "Darkness", "LEVEL [SECONDS]", [](Stage& s, const HandlerArgs& a) -> ke::Task {
        auto level = Number(a[0]);
        auto seconds = a.size() > 1 ? Number(a[1]) : std::optional(0.0f);
        if (!level || *level < 0 || *level > 1 || !seconds || *seconds < 0)
            co_return Refuse("Darkness", a, "takes the room's light (0 dark to 1 lit) and seconds");
        s.TweenRoomLight(*level, *seconds);
        co_await ke::wait(*seconds);
    });
    Awaited(t, "PlayEffect", "NAME", [](Stage& s, const HandlerArgs& a) -> ke::Task {
        ke::GameObject* o = s.FindObject(a[0]);
        if (!o) co_return Refuse("PlayEffect", a, "no effect named " + a[0] + " in " + Scene(s));
        co_await s.PlayOnceEffect(*o);
    });
}

// Built once, on first use, and constant from then on, which is why FindBuiltInHandler can give
// out pointers into it. If two groups registered the same name, the later call would win.
const Table& Built() {
    static const Table t = [] {
        Table t;
        AddControl(t);
        AddPlayerGestures(t);
        AddFigures(t);
        AddCamera(t);
        AddMusic(t);
        AddStageParts(t);
        return t;
    }();
    return t;
}

ke::Task AwaitHandler(std::shared_ptr<StageHandler> handler, HandlerArgs args, std::function<void()> done) {
    co_await handler->awaited(args);  // the handler and its words live in this frame until it ends
    // Reached only after the awaited sequence has ended, which is what makes the dialogue wait for
    // it.
    if (done) done();
}

}  // namespace

namespace {
// An awaited handler must return a sequence even when its words are refused; this one ends at
// once, so the dialogue goes on instead of hanging.
ke::Task Nothing() { co_return; }

// The words against the usage and the room, as the content check does; a line in the log when
// they do not fit.
bool WordsFit(Stage& s, const std::string& name, const HandlerArgs& a) {
    // The same check can run without a game, so what exists is passed in as functions. Here they
    // ask the running scene and the audio manager; when there is no manager, any music name is
    // accepted.
    BuiltInLookups look;
    look.object = [&s](const std::string& n) { return s.FindObject(n) != nullptr; };
    look.music = [](const std::string& n) {
        auto* m = AudioManager::InstanceIfPresent();
        return !m || m->HasBgm(n);
    };
    std::string why = CheckBuiltInWords(name, a, look);
    if (!why.empty()) Refuse(name, a, why);
    return why.empty();
}
}  // namespace

// The closures copy the name and the function but keep only the address of the stage, so the bound
// handler must not outlive that stage.
StageHandler BuiltInHandler::Bind(Stage& stage, const std::string& name) const {
    StageHandler h;
    Stage* s = &stage;
    if (now)
        h.now = [s, name, f = now](const HandlerArgs& a) {
            // When the words do not fit, the function is skipped and nothing else changes:
            // RunStageHandler still calls `done`, and the dialogue moves on after the logged line.
            if (WordsFit(*s, name, a)) f(*s, a);
        };
    if (awaited)
        h.awaited = [s, name, f = awaited](const HandlerArgs& a) { return WordsFit(*s, name, a) ? f(*s, a) : Nothing(); };
    return h;
}

// Null for a name that is not built in. The pointer goes into the static table, so a caller may
// keep it but does not own it.
const BuiltInHandler* FindBuiltInHandler(const std::string& name) {
    auto it = Built().find(name);
    return it == Built().end() ? nullptr : &it->second;
}

// Lists the table for callers outside, in name order because the table is a sorted map. Whether
// the dialogue waits for a command is read from which function slot is filled.
std::vector<BuiltInCommandInfo> BuiltInStageCommands() {
    std::vector<BuiltInCommandInfo> out;
    for (auto& [name, h] : Built()) out.push_back({name, h.usage, static_cast<bool>(h.awaited), h.givesControl});
    return out;
}

// False means the handler was empty and `done` was not called, so the caller has to carry on by
// itself. True means that `done` has been called or is left to the started task.
bool RunStageHandler(Stage& stage, StageHandler handler, const HandlerArgs& args, std::function<void()> done) {
    if (!handler) return false;
    if (handler.now) {
        handler.now(args);
        // Runs before this function returns, so the dialogue may already have moved on by the time
        // the caller sees true.
        if (done) done();
        return true;
    }
    // The task is started on the stage, and the handler is moved into shared storage that the task
    // holds, because the caller's copy is gone long before the sequence ends.
    stage.startTask(AwaitHandler(std::make_shared<StageHandler>(std::move(handler)), args, std::move(done)));
    return true;
}

// --- gestures of any figure ----------------------------------------------------------------------------

Character* FindFigureIn(const ke::GameObject& host, const std::string& name) {
    // The player is asked for from the PlayerManager and not searched for in the scene, so an
    // object that happens to be named "Player" is not picked up.
    if (name == "Player") {
        auto* pm = PlayerManager::InstanceIfPresent();
        return pm ? pm->GetPlayer() : nullptr;
    }
    ke::GameObject* o = host.scene() ? host.scene()->findDeep(name) : nullptr;
    // An object of that name that is no Character counts as not found, the same as a missing one.
    return o ? o->getComponent<Character>() : nullptr;
}

void FigureJump(Character& c, int times) { c.Jump(times, Character::JUMP_DURATION, Character::JUMP_POWER); }
void FigureShake(Character& c) { c.Shake(0.5f, 2, 50, 90, false, true); }
// A figure without balloons is skipped silently, with no log line and no sound.
void FigureEmotion(Character& c, OnceEmotions::Type type, bool withSound) {
    if (c.OnceEmotions()) c.OnceEmotions()->Show(type, withSound);
}
// An Npc is turned through its own animation with the IDLE status. Any other Character just plays
// the picture for the direction, under the names Player uses.
void FigureFace(Character& c, CharacterDirection dir) {
    if (auto* npc = dynamic_cast<Npc*>(&c)) npc->ChangeAnimation(dir, Character::Status::IDLE);
    else c.PlayAnimation(Player::GetAnimationName(dir));  // the player: the picture only, as PlayerChangeDirection*
}

// Differs from FindFigureIn only for "Player", which goes through the stage's own Player() instead
// of the PlayerManager.
Character* Stage::FindFigure(const std::string& name) const {
    if (name == "Player") return Player();
    return FindFigureIn(gameObject(), name);
}

ke::GameObject* Stage::FindObject(const std::string& name) const {
    auto* scene = gameObject().scene();
    return scene ? scene->findDeep(name) : nullptr;
}

// The host's object is asked for when a handler runs: a script names its gestures in its
// constructor, before it is attached to its object.
FigureGestures::FigureGestures(Stage& stage, std::string figure)
    : _host([&stage]() -> const ke::GameObject& { return stage.gameObject(); }), _figure(std::move(figure)),
      _add([&stage](const std::string& n, std::function<void()> f) { stage.Handler(n, std::move(f)); }) {}

// The same for a story scene. Both constructors reduce their owner to two functions, one giving
// the object to search from and one registering a handler, so the gestures below do not depend on
// which kind of script they serve.
FigureGestures::FigureGestures(StoryScene& scene, std::string figure)
    : _host([&scene]() -> const ke::GameObject& { return scene.gameObject(); }), _figure(std::move(figure)),
      _add([&scene](const std::string& n, std::function<void()> f) { scene.Handler(n, std::move(f)); }) {}

// The handler gets its own copies of the host function, the figure's name and the gesture, so this
// FigureGestures may be a temporary that ends with the statement. The figure is looked up on each
// call, which lets the handler be named before the figure exists.
FigureGestures& FigureGestures::Add(const std::string& name, std::function<void(Character&)> gesture) {
    _add(name, [hostOf = _host, f = _figure, gesture = std::move(gesture)] {
        const ke::GameObject& host = hostOf();
        if (Character* c = FindFigureIn(host, f)) gesture(*c);
        else ke::Log::error("handler: no figure named " + f + " in " + (host.scene() ? host.scene()->name() : std::string("?")));
    });
    return *this;
}

FigureGestures& FigureGestures::Jump(const std::string& name, int times) {
    return Add(name, [times](Character& c) { FigureJump(c, times); });
}
FigureGestures& FigureGestures::Shake(const std::string& name) { return Add(name, [](Character& c) { FigureShake(c); }); }
FigureGestures& FigureGestures::Emotion(const std::string& name, OnceEmotions::Type type, bool withSound) {
    return Add(name, [type, withSound](Character& c) { FigureEmotion(c, type, withSound); });
}
// Names each handler with the prefix followed by the type's name: the prefix "Chicken" with the
// type Bikkuri registers "ChickenBikkuri".
FigureGestures& FigureGestures::Emotions(const std::string& prefix, std::initializer_list<OnceEmotions::Type> types, bool withSound) {
    for (auto type : types) Emotion(prefix + OnceEmotions::TypeName(type), type, withSound);
    return *this;
}
FigureGestures& FigureGestures::Face(const std::string& name, CharacterDirection dir) {
    return Add(name, [dir](Character& c) { FigureFace(c, dir); });
}
// Registers four handlers, so the prefix "ChickenFace" gives ChickenFaceUp, ChickenFaceDown,
// ChickenFaceLeft and ChickenFaceRight.
FigureGestures& FigureGestures::Faces(const std::string& prefix) {
    Face(prefix + "Up", CharacterDirection::UP);
    Face(prefix + "Down", CharacterDirection::DOWN);
    Face(prefix + "Left", CharacterDirection::LEFT);
    Face(prefix + "Right", CharacterDirection::RIGHT);
    return *this;
}

// --- checking the words without running ------------------------------------------------------------

namespace {
// What a word of a usage stands for.
bool Fits(const std::string& kind, const std::string& word, const BuiltInLookups& look, std::string& why) {
    // Tests the form only, not the range: "Jump _chicken 0" passes here, and the handler itself
    // refuses the 0 when it runs.
    auto number = [&] {
        if (Number(word)) return true;
        why = "\"" + word + "\" is not a number";
        return false;
    };
    if (kind == "FIGURE" || kind == "NAME") {
        // A lookup that was not supplied accepts any name, so the words can be checked without a
        // map. "Player" passes as a FIGURE even if the map has no such object, because figures are
        // found by another route; as a NAME it has to be on the map.
        if (!look.object || look.object(word) || (kind == "FIGURE" && word == "Player")) return true;
        why = "the map has no object named " + word;
        return false;
    }
    if (kind == "MUSIC") {
        if (!look.music || look.music(word)) return true;
        why = "no music named " + word;
        return false;
    }
    if (kind == "TYPE") {
        if (EmotionType(word)) return true;
        why = "\"" + word + "\" is not a balloon (Bikkuri, Question, Find, ...)";
        return false;
    }
    if (kind == "DIRECTION") {
        if (CharacterDirectionFromName(word)) return true;
        why = "\"" + word + "\" is not UP, DOWN, LEFT or RIGHT";
        return false;
    }
    if (kind == "EASE") {
        if (Eases().count(word)) return true;
        why = "\"" + word + "\" is not an ease (Linear, OutSine, ...)";
        return false;
    }
    if (kind == "SPEED") {
        // The kind covers both walking and camera speeds, so the union is accepted here, and the
        // handler narrows it to the speeds it knows.
        if (WalkSpeed(word) || CameraSpeed(word)) return true;
        why = "\"" + word + "\" is not a speed (SLOW, NORMAL, FAST, ...)";
        return false;
    }
    if (kind.find('|') != std::string::npos) {  // words to choose from: "SPEED|SECONDS", "on|off"
        std::string first;
        size_t a = 0;
        // Runs one step past the last character so that the final choice is closed as well:
        // "SPEED|SECONDS" is cut at position 5 into "SPEED" and at position 13 into "SECONDS".
        for (size_t b = 0; b <= kind.size(); ++b)
            if (b == kind.size() || kind[b] == '|') {
                // Each choice is compared as a literal word first and then as a kind. An unlisted
                // kind counts as a number, so "1" also fits "on|off", and Switch reads it as on.
                // The reasons of single choices are dropped, since the message below names the
                // whole set.
                std::string k = kind.substr(a, b - a), ignored;
                if (k == word || Fits(k, word, look, ignored)) return true;
                a = b + 1;
            }
        why = "\"" + word + "\" is not " + kind;
        return false;
    }
    if (kind == "silent") {
        if (word == kind) return true;
        why = "\"" + word + "\" can only be \"silent\"";
        return false;
    }
    return number();  // X, Y, SECONDS, TIMES, COUNT, ALPHA, INTENSITY, LEVEL...
}
}  // namespace

// An empty result means that the words fit. The usage is split into tokens first, and the words
// are then matched to them from left to right.
std::string CheckBuiltInWords(const std::string& name, const HandlerArgs& args, const BuiltInLookups& look) {
    const BuiltInHandler* h = FindBuiltInHandler(name);
    // A name that is not built in also gives an empty result: there is no usage to hold its words
    // against.
    if (!h) return {};
    // The usage: words in order, those in [ ] optional, "NAME..." one or more.
    struct Token {
        std::string kind;
        bool optional = false, many = false;
    };
    std::vector<Token> tokens;
    bool inOptional = false;
    std::string cur;
    // Ends the word collected so far. Only a closing bracket resets inOptional, and only after the
    // word is stored, so the last word in a bracket is still optional and several words in one
    // bracket all are.
    auto flush = [&](bool closing) {
        if (!cur.empty()) {
            Token t{cur, inOptional, false};
            // "NAME..." becomes the kind "NAME" with `many` set, so Fits never sees the dots.
            if (t.kind.size() > 3 && t.kind.compare(t.kind.size() - 3, 3, "...") == 0) {
                t.kind.resize(t.kind.size() - 3);
                t.many = true;
            }
            tokens.push_back(t);
        }
        cur.clear();
        if (closing) inOptional = false;
    };
    for (char c : h->usage) {
        if (c == '[') inOptional = true;
        else if (c == ']') flush(true);
        else if (c == ' ') flush(false);
        else cur += c;
    }
    // The last word of a usage may have neither a space nor a bracket after it and would otherwise
    // be lost.
    flush(false);
    size_t t = 0;
    bool manyUsed = false;  // the current "NAME..." token has taken a word
    std::string why;
    // A token that has been passed is not tried again. For "CameraMoveX 3 2" the X takes 3; then 2
    // is no ease, so that optional token is skipped, and "SPEED|SECONDS" takes the 2 as seconds.
    for (const std::string& word : args) {
        std::string first;  // why the first place tried does not take the word
        for (;;) {
            // If the word was tried against skipped tokens, the first reason is reported, as it
            // says more than a count: "CameraMoveX 3 quick" is answered with "quick" not being an
            // ease. With no token left to try, there are simply too many words.
            if (t == tokens.size())
                return !first.empty() ? first : "too many words: takes " + (h->usage.empty() ? std::string("none") : h->usage);
            const Token& token = tokens[t];
            why.clear();
            if (Fits(token.kind, word, look, why)) {
                // A token that takes many words stays current, so the next word is tried on it
                // again; the others are used up by one word.
                if (token.many) manyUsed = true;
                else ++t;
                break;
            }
            // A required token that does not take the word ends the check. A run of names may be
            // left only after it has taken at least one.
            if (!token.optional && !(token.many && manyUsed)) return why;
            if (first.empty()) first = why;
            ++t;  // an optional word left out, or the end of a run of names
            manyUsed = false;
        }
    }
    // What is left over must be optional, except a run of names that already has a word. "Show"
    // alone leaves NAME unfilled and gets "too few words: takes NAME...".
    for (size_t i = t; i < tokens.size(); ++i)
        if (!tokens[i].optional && !(i == t && manyUsed)) return "too few words: takes " + h->usage;
    return {};
}

// Opens the ease table to code outside this file, with no value for an unknown name so that the
// caller chooses what to do then.
std::optional<ke::Ease> EaseNamed(const std::string& name) {
    if (auto e = Eases().find(name); e != Eases().end()) return e->second;
    return std::nullopt;
}
