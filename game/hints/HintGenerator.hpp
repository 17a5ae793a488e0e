#pragma once
// Picks the hint for the story progress: the first quest of a fixed chain, in story order, that
// is not completed yet decides the entry. Holds no state; every call reads the saved progress.
#include <string>

#include "game/hints/Hint.hpp"

class GameData;

class HintGenerator {
public:
    static constexpr int OPENING = 67;  // before the opening has been seen
    static constexpr int CLEAR = 62;    // every quest of the chain completed
    static constexpr int ERROR = 78;    // no hint can be fetched (no network)

    // With no game data given, the saved progress of the running game.
    explicit HintGenerator(const GameData* data = nullptr) : _data(data) {}

    bool HasCompletedQuest(const std::string& name) const;
    int CheckProgress() const;
    HintEntity Generate() const;
    HintEntity Error() const;

private:
    static HintEntity At(int index);
    const GameData* _data;
};
