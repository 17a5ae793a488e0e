#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/save/KeyValueFile.hpp"
#include "game/save/ConfigData.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/save/GameData.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
// Loads the file as it is on disk so that keys the game does not write are kept.
ke::KeyValueFile open(const char* name) {
    ke::KeyValueFile f(DataDirectory::File(name));
    f.load();
    return f;
}
}  // namespace

// --- GameData -----------------------------------------------------------------------------------

void GameData::SetPlayableCharacter(const std::string& name) {
    if (PlayableCharacter == name) return;
    PlayableCharacter = name;
    Save();
}

bool GameData::Save() {
    auto f = open(FILE_NAME);
    f.setBoolMap(QUEST_DATA_KEY, QuestData);
    f.setStringList(ITEM_DATA_KEY, ItemData);
    f.setStringList(EVENT_DATA_KEY, EventData);
    f.setString(PLAYABLE_CHARACTER_KEY, PlayableCharacter);
    ++_saveCount;
    return f.save();
}

void GameData::Load() {
    auto f = open(FILE_NAME);
    QuestData = f.getBoolMap(QUEST_DATA_KEY, {});
    auto unique = [](std::vector<std::string> v) {
        std::vector<std::string> out;
        for (auto& s : v)
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        return out;
    };
    ItemData = unique(f.getStringList(ITEM_DATA_KEY, {}));
    EventData = unique(f.getStringList(EVENT_DATA_KEY, {}));
    PlayableCharacter = f.getString(PLAYABLE_CHARACTER_KEY, DEFAULT_PLAYABLE_CHARACTER);
    _completionOrder.clear();
    for (const char* q : QuestName::All)
        if (HasCompletedQuest(q)) _completionOrder.push_back(q);
    for (auto& [k, v] : QuestData)
        if (v && !IsOneOf(QuestName::All, k)) _completionOrder.push_back(k);
}

void GameData::Reset() {
    QuestData.clear();
    _completionOrder.clear();
    ItemData.clear();
    EventData.clear();
    PlayableCharacter = DEFAULT_PLAYABLE_CHARACTER;
    Save();
}

void GameData::DeleteFile() { ke::KeyValueFile(DataDirectory::File(FILE_NAME)).deleteFile(); }

bool GameData::HasCompletedQuest(const std::string& key) const {
    auto it = QuestData.find(key);
    return it != QuestData.end() && it->second;
}

void GameData::CompleteQuest(const std::string& key) {
    if (!HasCompletedQuest(key)) _completionOrder.push_back(key);
    AddOrReplace(QuestData, key, true);
}

bool GameData::HasItem(const std::string& key) const {
    return std::find(ItemData.begin(), ItemData.end(), key) != ItemData.end();
}

void GameData::AddItem(const std::string& key) {
    if (!HasItem(key)) ItemData.push_back(key);
}

void GameData::RemoveItem(const std::string& key) { std::erase(ItemData, key); }

int GameData::CheckItemIndex(const std::string& key) const {
    auto it = std::find(ItemData.begin(), ItemData.end(), key);
    return it == ItemData.end() ? -1 : static_cast<int>(it - ItemData.begin());
}

bool GameData::HasEvent(const std::string& key) const {
    return std::find(EventData.begin(), EventData.end(), key) != EventData.end();
}

void GameData::AddEvent(const std::string& key) {
    if (!HasEvent(key)) EventData.push_back(key);
}

void GameData::RemoveEvent(const std::string& key) { std::erase(EventData, key); }

std::vector<std::string> GameData::CompletedQuestsInOrder() const {
    std::vector<std::string> out;
    for (auto& q : _completionOrder)
        if (HasCompletedQuest(q)) out.push_back(q);
    return out;
}

// --- ConfigData ---------------------------------------------------------------------------------

bool ConfigData::Save() {
    auto f = open(FILE_NAME);
    f.setBool(FIRST_APP_OPEN_KEY, FirstAppOpen);
    f.setNumber(BGM_VOLUME_KEY, BgmVolume);
    f.setNumber(SE_VOLUME_KEY, SeVolume);
    f.setNumber(TEXT_SPEED_KEY, TextSpeed);
    return f.save();
}

void ConfigData::Load() {
    auto f = open(FILE_NAME);
    FirstAppOpen = f.getBool(FIRST_APP_OPEN_KEY, false);
    // A hand-edited or damaged file may hold any number: volumes stay in 0..1, the speed in 0..3.
    auto volume = [&](const char* key, float fallback) {
        double v = f.getNumber(key, fallback);
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : fallback;
    };
    BgmVolume = volume(BGM_VOLUME_KEY, DEFAULT_BGM_VOLUME_VALUE);
    SeVolume = volume(SE_VOLUME_KEY, DEFAULT_SE_VOLUME_VALUE);
    double speed = f.getNumber(TEXT_SPEED_KEY, DEFAULT_TEXT_SPEED_VALUE);
    SetTextSpeed(std::isfinite(speed) ? static_cast<int>(std::clamp(speed, 0.0, 3.0)) : DEFAULT_TEXT_SPEED_VALUE);
}

void ConfigData::Reset() {
    FirstAppOpen = false;
    BgmVolume = DEFAULT_BGM_VOLUME_VALUE;
    SeVolume = DEFAULT_SE_VOLUME_VALUE;
    TextSpeed = DEFAULT_TEXT_SPEED_VALUE;
    Save();
}

void ConfigData::DeleteFile() { ke::KeyValueFile(DataDirectory::File(FILE_NAME)).deleteFile(); }
