#pragma once
// The title screen: reveals itself with the title music and the drifting smoke, shows a window at
// the very first launch, and leads on to a new game, a continued game, or (development) the test
// panel that jumps to any room with prepared progress.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Task.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/core/SingletonBehaviour.hpp"

class GameData;

class TitleSceneManager : public SingletonBehaviour<TitleSceneManager> {
public:
    static constexpr float REVEAL_DURATION = 0.75f;
    static constexpr float LEAVE_DURATION = 2.0f;
    static constexpr float LEAVE_INTERVAL = 0.5f;

    // The scene's references (set when the title scene is built).
    ke::GameObject* _initialDataPanel = nullptr;
    ke::Canvas* _initialCanvas = nullptr;
    ke::CanvasGroup* _initialCanvasGroup = nullptr;
    ke::Button* _continueButton = nullptr;
    ke::GameObject* _smoke = nullptr;
    ke::GameObject* _testModePanel = nullptr;
    ke::InputField* _debugInputField = nullptr;
    ke::Label* _messageText = nullptr;  // short notices on the title ("not available yet", a bad number)

    void start() override;

    void PushStartButton();
    void PushContinueButton();
    void PushInitialDataYesButton();
    void PushInitialDataNoButton();
    void PushInitialWindowCloseButton();
    void PushStoreButton();
    void PushTestModeButton();
    void PushTestPanelCloseButton();
    void PushTestTransitionButton(const std::string& name);
    void TestDataLoad();
    void PushResetButton();

    bool Revealed() const { return _revealed; }
    const std::string& Message() const { return _message; }

    // The test jumps (one for every story scene) and the test-data checkpoints, in table order.
    struct TestJump {
        const char* name;   // the button's name, as the driver presses it
        const char* scene;
        ke::Vec2 position;
        const char* place;  // what a player calls the place (the button's caption, the notices)
    };
    static const std::vector<TestJump>& TestJumps();
    // What a player calls the scene's place; the scene's name for a scene with no test jump.
    static std::string PlaceOf(const std::string& scene);
    // The notice for a way into a scene this build lacks, naming the place in the player's words.
    static std::string NotPlayableLine(const std::string& scene);
    struct Change {
        enum Kind { Reset, Character, Quest, ItemAdd, ItemRemove, EventAdd, EventRemove } kind;
        const char* name;
    };
    struct Checkpoint {
        double number;  // the last one stands for "any other number"
        std::vector<Change> changes;
    };
    static const std::vector<Checkpoint>& Checkpoints();
    // Applies the checkpoints from the first up to and including n (all of them when n is none of them).
    static void ApplyCheckpoints(GameData& data, double n);
    // A decimal number, or false.
    static bool ParseDecimal(const std::string& text, double& out);

private:
    ke::Task StartSteps();
    // Starts the covered change; the jingle, the music's fade and the item window follow only
    // once it has begun. False (and the title unchanged) when the change was refused.
    bool SceneTransition(ke::Vec2 pos, CharacterDirection dir, const std::string& scene);
    void StartNewGame(const std::string& scene);  // the saved game is cleared as the new scene loads
    void LeaveTitle();
    void ShowMessage(const std::string& text);
    bool Leaving() const;
    // Straight on the game data, without saving (the test-data loader).
    static void CompleteQuest(GameData& d, const std::string& name);
    static void GetItem(GameData& d, const std::string& name);
    static void RemoveItem(GameData& d, const std::string& name);
    static void AddEvent(GameData& d, const std::string& name);
    static void RemoveEvent(GameData& d, const std::string& name);
    static bool HasEvent(const GameData& d, const std::string& name);
    static void SetPlayableCharacter(GameData& d, const std::string& name);

    bool _revealed = false;
    bool _leaving = false;
    std::string _message;
    ke::TweenHandle _messageFade;
};

void RegisterTitleScene();
