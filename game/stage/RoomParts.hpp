#pragma once
// What a room script asks of its scene, declared once as members of the script:
//
//   Part<Npc> _chicken = Needs<Npc>("_chicken");          // a map object, by kind and name
//   const Block 会話_ニワトリ = UsesBlock("ニワトリ");       // a block of the room's dialogue
//
// The parts are looked up when the room starts, before its Enter(); a part the map does not have
// is logged naming the scene, the object and the map file, and a hidden stand-in of its kind takes
// its place, so the room plays on. Both lists are there
// as soon as the script object is constructed, so the content check reads them without running
// the room (DescribeRoom, game/stage/Rooms.hpp). FlowchartStart takes only a Block, so a block
// that was not declared does not compile.
#include <functional>
#include <string>
#include <type_traits>

#include "engine/scene/GameObject.hpp"

class Npc;
class DoorEvent;
class SearchEvent;
class ReachingEvent;
class TransitionEvent;

// The kinds of map object a room script can need. `Object` is any named object of the scene: a
// prop, a marker, a camera point.
enum class PartKind { Character, Door, Way, SearchSpot, ReachingArea, Object };
const char* PartKindName(PartKind kind);  // "character", "door", "way", ... as the log and checker say it

template <class T>
constexpr PartKind PartKindOf() {
    if constexpr (std::is_same_v<T, Npc>) return PartKind::Character;
    else if constexpr (std::is_same_v<T, DoorEvent>) return PartKind::Door;
    else if constexpr (std::is_same_v<T, TransitionEvent>) return PartKind::Way;
    else if constexpr (std::is_same_v<T, SearchEvent>) return PartKind::SearchSpot;
    else if constexpr (std::is_same_v<T, ReachingEvent>) return PartKind::ReachingArea;
    else {
        static_assert(std::is_same_v<T, ke::GameObject>, "a room part is an Npc, a DoorEvent, a TransitionEvent, a SearchEvent, a ReachingEvent or a GameObject");
        return PartKind::Object;
    }
}

struct PartNeed {
    PartKind kind;
    std::string name;
};

// Where a declared part was found; owned by the Stage, stable for its lifetime.
struct PartSlot {
    PartNeed need;
    std::function<ke::Component*(ke::GameObject&)> pick;  // the part's component on an object; unset for Object
    ke::GameObject* object = nullptr;
    ke::Component* component = nullptr;
    ke::AliveToken alive;
};

// A map object the room uses, valid from the room's start on (a hidden stand-in when the map lacks
// it); null before the start and once the object has been destroyed.
template <class T>
class Part {
public:
    T* get() const {
        if (!_slot || !_slot->object || _slot->alive.expired()) return nullptr;
        if constexpr (std::is_same_v<T, ke::GameObject>) return _slot->object;
        else return static_cast<T*>(_slot->component);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The object that carries the part.
    ke::GameObject* object() const { return get() ? _slot->object : nullptr; }
    const std::string& name() const { return _slot->need.name; }

private:
    friend class Stage;
    explicit Part(const PartSlot* slot) : _slot(slot) {}
    const PartSlot* _slot = nullptr;
};

// A dialogue block the room script starts. Made only by Stage::UsesBlock.
class Block {
public:
    const std::string& name() const { return _name; }
    bool operator==(const Block& other) const { return _name == other._name; }

private:
    friend class Stage;
    friend class StoryScene;
    explicit Block(std::string name) : _name(std::move(name)) {}
    std::string _name;
};

// How a dialogue block is started (FlowchartStart): `activate`: the player gets control back when
// the dialogue has ended (false: the room's own follow-up gives it back); `changeDir`: the person
// whose spot the player stands at turns to the player.
struct TalkOptions {
    bool activate = true;
    bool changeDir = true;
};
