#pragma once
// The story progress: completed quests, items held, pending story events and the character the
// player controls, kept in "savedata.es3".
#include <map>
#include <string>
#include <vector>

class GameData {
public:
    static constexpr const char* FILE_NAME = "savedata.es3";
    static constexpr const char* QUEST_DATA_KEY = "QuestData";
    static constexpr const char* ITEM_DATA_KEY = "ItemData";
    static constexpr const char* EVENT_DATA_KEY = "EventData";
    static constexpr const char* PLAYABLE_CHARACTER_KEY = "PlayableCharacter";
    static constexpr const char* DEFAULT_PLAYABLE_CHARACTER = "NakedHero";

    std::map<std::string, bool> QuestData;
    std::vector<std::string> ItemData;
    std::vector<std::string> EventData;
    std::string PlayableCharacter = DEFAULT_PLAYABLE_CHARACTER;

    bool Save();
    void Load();
    void Reset();
    void DeleteFile();

    bool HasCompletedQuest(const std::string& key) const;
    void CompleteQuest(const std::string& key);
    std::map<std::string, bool>& GetQuestData() { return QuestData; }
    std::vector<std::string>& GetItemData() { return ItemData; }
    std::vector<std::string>& GetEventData() { return EventData; }
    bool HasItems() const { return !ItemData.empty(); }
    bool HasItem(const std::string& key) const;
    void AddItem(const std::string& key);
    void RemoveItem(const std::string& key);
    int CheckItemIndex(const std::string& key) const;
    bool HasEvent(const std::string& key) const;
    void AddEvent(const std::string& key);
    void RemoveEvent(const std::string& key);
    const std::string& GetPlayableCharacter() const { return PlayableCharacter; }
    // A change of character is written at once: a game killed before the next save would
    // otherwise come back as the character before the change (whose story may already be over).
    void SetPlayableCharacter(const std::string& name);

    // Quests in the order they were completed in this run; those loaded from the file come first,
    // in story order (the file keeps them as a map).
    std::vector<std::string> CompletedQuestsInOrder() const;

    int SaveCount() const { return _saveCount; }

private:
    std::vector<std::string> _completionOrder;
    int _saveCount = 0;
};

// Adds the key with the value, or replaces the value of a key already there.
template <class Map, class K, class V>
void AddOrReplace(Map& map, const K& key, const V& value) {
    map.insert_or_assign(key, value);
}
