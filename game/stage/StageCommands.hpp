#pragma once
// The handlers every stage has, callable from any room's dialogue by name (`<<run JumpPlayer>>`,
// `<<JumpPlayer>>`) and from map handler lists, besides the room's own: the player's gestures,
// control kept or given back, the same gestures for any figure by name, music, camera moves,
// figure walks, objects shown and hidden, switchable colliders, lights and once-effects. A room's
// own handler of the same name hides the built-in one.
//
//   <<run Jump _king>>              the king hops twice (`Jump _king 1` once)
//   <<run Emotion _king Bikkuri>>   a balloon with its sound (`... silent` without)
//   <<run Face _king LEFT>>         turns, standing (the player: the picture only)
//   <<run CameraMoveX 3.5 OutSine>> waited for; a speed name or a duration in seconds may follow.
//                                   The camera stops following first (GameResume or CameraFollow
//                                   take it back to the player).
//
// BuiltInStageCommands() lists every name with its words, for the content checker and the docs.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/tween/Ease.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/characters/Emotions.hpp"
#include "game/stage/StageHandlers.hpp"

class Stage;
class StoryScene;
class Character;
namespace ke {
class GameObject;
}

struct BuiltInHandler {
    std::string usage;  // the words it takes: "FIGURE [TIMES]"; empty for none
    std::function<void(Stage&, const HandlerArgs&)> now;
    std::function<ke::Task(Stage&, const HandlerArgs&)> awaited;
    bool givesControl = false;  // hands control back to the player (for the content check's walk)
    // Bound to a stage; words that do not fit its usage or its room are logged and do nothing.
    StageHandler Bind(Stage& stage, const std::string& name) const;
};

// The built-in handler of that name, or null.
const BuiltInHandler* FindBuiltInHandler(const std::string& name);

struct BuiltInCommandInfo {
    std::string name;
    std::string usage;
    bool awaited = false;       // the dialogue waits for it
    bool givesControl = false;  // hands control back to the player
};
// Every built-in handler, sorted by name.
std::vector<BuiltInCommandInfo> BuiltInStageCommands();

// Checks the words of a built-in handler as written in a dialogue, without a stage: the count, and
// each word against its place in the usage (a figure or object the map has, a balloon, a
// direction, an ease, a speed, a number, a music clip). Empty when they fit or the name is not a
// built-in one; else what is wrong. `object` and `music` may be left empty (not checked).
struct BuiltInLookups {
    std::function<bool(const std::string&)> object, music;
};
std::string CheckBuiltInWords(const std::string& name, const HandlerArgs& args, const BuiltInLookups& look = {});

// Runs a handler on the stage: at once, then `done`; or its sequence on the stage, `done` when it
// ends (not at all when the stage goes first). The handler is copied, so it may replace itself.
bool RunStageHandler(Stage& stage, StageHandler handler, const HandlerArgs& args, std::function<void()> done);

// The ease of its name as the dialogue writes it ("Linear", "InOutSine", ...), or none.
std::optional<ke::Ease> EaseNamed(const std::string& name);

// Names a family of one-word handlers for one figure in one line, in a room or in a story scene
// that is not a room (the greeting, the staff roll):
//
//   FigureGestures(*this, "_king").Jump("JumpKing").Emotions("ShowKingEmotion", {Type::Bikkuri, Type::Dots});
//   FigureGestures(*this, "_hero").Faces("HeroChangeDirection").OneJump("OneJumpHero");
//
// Emotions(prefix, types) names prefix + type name ("ShowKingEmotionBikkuri"); Faces(prefix) names
// prefix + "Up", "Down", "Left", "Right"; the figure is looked up when the handler runs (a missing
// one is logged). "Player" is the player.
class FigureGestures {
public:
    FigureGestures(Stage& stage, std::string figure);
    FigureGestures(StoryScene& scene, std::string figure);
    FigureGestures& Jump(const std::string& name, int times = 2);  // hops of 0.3 s, power 0.25
    FigureGestures& OneJump(const std::string& name) { return Jump(name, 1); }
    FigureGestures& Shake(const std::string& name);
    FigureGestures& Emotions(const std::string& prefix, std::initializer_list<OnceEmotions::Type> types, bool withSound = true);
    FigureGestures& Emotion(const std::string& name, OnceEmotions::Type type, bool withSound = true);
    FigureGestures& Faces(const std::string& prefix);
    FigureGestures& Face(const std::string& name, CharacterDirection dir);  // standing; the player: the picture only

private:
    FigureGestures& Add(const std::string& name, std::function<void(Character&)> gesture);
    std::function<const ke::GameObject&()> _host;  // the script's object, once it has one
    std::string _figure;
    std::function<void(const std::string&, std::function<void()>)> _add;
};

// A figure of the host's scene by its object name ("Player": the player), or null.
Character* FindFigureIn(const ke::GameObject& host, const std::string& name);
// The gestures, as the built-ins and FigureGestures do them.
void FigureJump(Character& c, int times);
void FigureShake(Character& c);
void FigureEmotion(Character& c, OnceEmotions::Type type, bool withSound);
void FigureFace(Character& c, CharacterDirection dir);
