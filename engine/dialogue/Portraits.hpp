#pragma once
// Portrait stages and the speaking character: the part of the say dialog's state that is not
// drawing. A stage is a row of character portraits beside the say dialog; while it is active it
// is in the list of active stages, where the say dialog finds it to dim everyone but the speaker.
// The speaking character is one for the whole process: the speaker of the line on screen.
//
//   PortraitStage stage;            // e.g. owned by the Talk scene
//   stage.dimPortraits = true;
//   stage.show("シグルド", "angry");  // from <<portrait シグルド angry>>
//   for (PortraitStage* s : PortraitStage::activeStages()) ...
#include <string>
#include <string_view>
#include <vector>

namespace ke::dialogue {

class PortraitStage {
public:
    struct Character {
        std::string id;        // speaker id (SpeakerTable)
        std::string portrait;  // portrait name of that speaker
        bool dimmed = false;
    };

    PortraitStage();  // active from the start
    ~PortraitStage();
    PortraitStage(const PortraitStage&) = delete;
    PortraitStage& operator=(const PortraitStage&) = delete;

    bool dimPortraits = false;  // whether the say dialog dims the characters who do not speak

    void setActive(bool active);
    bool active() const { return _active; }

    // Puts the character on the stage with this portrait, or changes its portrait; keeps the
    // order in which characters came on.
    void show(std::string_view id, std::string_view portrait = "default");
    void hide(std::string_view id);
    void clear() { _characters.clear(); }
    bool isPresent(std::string_view id) const { return find(id) != nullptr; }
    // Dims or undims a character on the stage; nothing for one that is not on it.
    void setDimmed(std::string_view id, bool dimmed);
    const Character* find(std::string_view id) const;
    const std::vector<Character>& characters() const { return _characters; }

    // The active stages, in the order they became active. A stage leaves the list when it is
    // deactivated or destroyed.
    static const std::vector<PortraitStage*>& activeStages();

private:
    std::vector<Character> _characters;
    bool _active = false;
};

// The process-wide speaking character (a speaker id; empty when the line on screen has none).
const std::string& speakingCharacter();
void setSpeakingCharacter(std::string id);

}  // namespace ke::dialogue
