#pragma once
// The greeting before the story, the very first scene of a new game: the host chicken walks in
// over a sunny meadow, greets the player, starts the story and walks away as the screen covers.
// Not a room: nobody plays here.
#include "engine/core/Task.hpp"
#include "game/stage/StoryScene.hpp"

class PreOpening : public StoryScene {
public:
    PreOpening();

protected:
    void Build(ke::Scene& scene) override;
    ke::Task Start() override;

private:
    const Block CHART_0 = UsesBlock("チャート_0");
    const Block ストーリーを始める = UsesBlock("ストーリーを始める");  // follows チャート_0 in the dialogue
    Npc* _chicken = nullptr;

    ke::Task ShowCharacter();
    ke::Task HideChicken();
    void GoNext();
};
