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
#include <string>
#include <vector>

#include "game/characters/CharacterDirection.hpp"
#include "game/characters/Emotions.hpp"
#include "game/stage/StageHandlers.hpp"

class Stage;
class Character;

struct BuiltInHandler {
    std::string usage;  // the words it takes: "FIGURE [TIMES]"; empty for none
    std::function<void(Stage&, const HandlerArgs&)> now;
    std::function<ke::Task(Stage&, const HandlerArgs&)> awaited;
    StageHandler Bind(Stage& stage) const;
};

// The built-in handler of that name, or null.
const BuiltInHandler* FindBuiltInHandler(const std::string& name);

struct BuiltInCommandInfo {
    std::string name;
    std::string usage;
    bool awaited = false;  // the dialogue waits for it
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

// Names a family of one-word handlers for one figure of the room in one line:
//
//   FigureGestures(*this, "_king").Jump("JumpKing").Emotions("ShowKingEmotion", {Type::Bikkuri, Type::Dots});
//   FigureGestures(*this, "_hero").Faces("HeroChangeDirection").OneJump("OneJumpHero");
//
// Emotions(prefix, types) names prefix + type name ("ShowKingEmotionBikkuri"); Faces(prefix) names
// prefix + "Up", "Down", "Left", "Right"; the figure is looked up when the handler runs.
class FigureGestures {
public:
    FigureGestures(Stage& stage, std::string figure) : _stage(stage), _figure(std::move(figure)) {}
    FigureGestures& Jump(const std::string& name, int times = 2);
    FigureGestures& OneJump(const std::string& name) { return Jump(name, 1); }
    FigureGestures& Shake(const std::string& name);
    FigureGestures& Emotions(const std::string& prefix, std::initializer_list<OnceEmotions::Type> types, bool withSound = true);
    FigureGestures& Emotion(const std::string& name, OnceEmotions::Type type, bool withSound = true);
    FigureGestures& Faces(const std::string& prefix);
    FigureGestures& Face(const std::string& name, CharacterDirection dir);

private:
    Stage& _stage;
    std::string _figure;
};

// The gestures by figure name, as the built-ins and FigureGestures do them. "Player" is the
// room's player. False (and a log line) when the figure is missing.
bool FigureJump(Stage& stage, const std::string& figure, int times);
bool FigureShake(Stage& stage, const std::string& figure);
bool FigureEmotion(Stage& stage, const std::string& figure, OnceEmotions::Type type, bool withSound);
bool FigureFace(Stage& stage, const std::string& figure, CharacterDirection dir);
