#pragma once
// The talk manager of the Talk scene: holds the one say dialog and the one menu dialog that every
// story scene shares, and is the view of the running flowchart (DialogueView): it turns a line
// into the say dialog's speaker and text, and a set of options into option buttons.
//
//   TalkManager::Instance()->InitializePosition();            // the room lays out its screen
//   TalkManager::InstanceIfPresent()->IsShowingMenu();        // a choice is still open
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/dialogue/Portraits.hpp"
#include "engine/dialogue/Speakers.hpp"
#include "engine/ui/UI.hpp"
#include "game/core/SingletonBehaviour.hpp"
#include "game/dialogue/DialogueView.hpp"

class SayDialogExtension;
class MenuDialogExtension;
class WriterAudioExtension;

// The portraits of the characters on stage (<<portrait ID [NAME]>>), a row above the say dialog;
// everyone but the speaker is dimmed.
class PortraitStageView : public ke::UIGraphic {
public:
    ke::dialogue::PortraitStage stage;
    std::function<const ke::dialogue::SpeakerTable&()> speakers;  // read when first needed
    static constexpr int PIXEL_SCALE = 14;
    PortraitStageView() {
        raycastTarget = false;
        stage.dimPortraits = true;
    }
    void draw(ke::Renderer& r, ke::Rect abs, float alpha) override;
};

class TalkManager : public SingletonBehaviour<TalkManager>, public DialogueView {
public:
    static constexpr int SORT_ORDER = 200;      // above the HUD, under the menu and item windows
    static constexpr int OPTION_BUTTONS = 5;
    static constexpr float PANEL_HEIGHT = 520;  // the say dialog's panel, at the bottom
    static constexpr float PANEL_BOTTOM_OFFSET = 5;

    // Parts, set when the Talk scene is built.
    ke::UIRect* _sayDialogPanel = nullptr;
    MenuDialogExtension* _menuDialog = nullptr;
    SayDialogExtension* _sayDialog = nullptr;
    WriterAudioExtension* _writerAudio = nullptr;
    PortraitStageView* _portraits = nullptr;

    MenuDialogExtension* MenuDialog() const { return _menuDialog; }
    SayDialogExtension* SayDialog() const { return _sayDialog; }
    WriterAudioExtension* WriterAudio() const { return _writerAudio; }
    ke::dialogue::PortraitStage* Portraits() const;

    // Called once the Talk scene is loaded: the dialogs become the view of every flowchart.
    void Initialize();
    // The say dialog sits just above its bottom anchor.
    void InitializePosition();
    // The say dialog at the bottom, or at the top of the screen while the player (and whoever they
    // face below them) would stand under it: both stay in sight. Returns whether it is at the top.
    bool PlaceForPlayer();
    static constexpr float PANEL_TOP_OFFSET = 190;  // below the header's place when at the top

    // The speaker table of the whole cast (assets/dialogue/speakers.json).
    const ke::dialogue::SpeakerTable& Speakers();

    // DialogueView
    void ShowLine(const ke::dialogue::Line& line, std::function<void()> onRead) override;
    void ShowOptions(const std::vector<ke::dialogue::Option>& options, std::function<void(size_t)> onChosen) override;
    void HideDialogs() override;
    bool IsShowingMenu() const override;

    void onDestroy() override;
    // A flowchart that goes away with its scene (a room change in mid-dialogue) takes its line
    // and options off the screen.
    void update() override;

private:
    ke::dialogue::SpeakerTable _speakers;
    bool _speakersLoaded = false;
    ke::dialogue::Speaker _unknown;
    std::set<std::string> _readLines;
    ke::AliveToken _owner;  // the flowchart whose line or options are shown
    bool _hasOwner = false;
    void TakeOwner(bool (*waitsFor)(const ke::dialogue::Flowchart&));  // block and line of every line read in this run  // a speaker the table lacks: shown under its own name
};

// Builds the Talk scene's dialogs, starts the talk manager after the Talk scene loads, adds the
// shared portrait commands and the "dialogue" part of the state dump.
void RegisterTalk();
