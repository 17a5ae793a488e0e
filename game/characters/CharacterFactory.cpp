#include "game/characters/CharacterFactory.hpp"

#include "engine/gfx/Animator.hpp"
#include "engine/gfx/Atlas.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/StateDump.hpp"
#include "game/characters/PlayerManager.hpp"

namespace {
constexpr float BALLOON_HEIGHT = 1.55f;  // above the feet

ke::GameObject& makeBody(ke::GameObject& o, const std::string& sprite) {
    auto& body = o.addChild(Character::BODY);
    auto& sr = body.addComponent<ke::SpriteRenderer>();
    sr.sortingLayer = ke::SortingLayer::Characters;
    auto& anim = body.addComponent<ke::Animator>();
    if (!sprite.empty()) anim.addStates(sprite);
    if (anim.hasState("Default")) anim.setDefaultState("Default");
    body.addComponent<Blinker>();
    auto& shadow = o.addChild(Character::SHADOW);
    auto& ss = shadow.addComponent<ke::SpriteRenderer>(ke::Atlases::findFrame("shadow"), ke::SortingLayer::Characters);
    ss.sortingOrder = -1;  // under every figure
    ss.color.a = 0.6f;
    return body;
}

void makeOnceEmotions(ke::GameObject& o) {
    auto& holder = o.addChild(Character::ONCE_EMOTIONS);
    holder.setLocalPosition({0, BALLOON_HEIGHT});
    for (int i = 0; i < OnceEmotions::TYPE_COUNT; ++i) {
        std::string name = OnceEmotions::TypeName(static_cast<OnceEmotions::Type>(i));
        auto& b = holder.addChild(name);
        b.addComponent<ke::SpriteRenderer>().sortingLayer = ke::SortingLayer::Effects;
        auto& a = b.addComponent<ke::Animator>();
        a.addStates("Emotion_" + name);
        b.setActive(false);
    }
    holder.addComponent<OnceEmotions>();
}

ke::GameObject& characterObject(ke::GameObject& parent, const std::string& name, const std::string& sprite,
                                ke::Vec2 position) {
    auto& o = parent.addChild(name);
    o.setPosition(position);
    makeBody(o, sprite);
    makeOnceEmotions(o);
    return o;
}
}  // namespace

Player& CreatePlayer(ke::GameObject& parent, const std::string& sprite, ke::Vec2 position, CharacterDirection direction) {
    auto& o = characterObject(parent, "Player", sprite, position);
    auto& rb = o.addComponent<ke::Rigidbody2D>(ke::BodyType::Dynamic);
    rb.setFixedRotation(true);
    auto& col = o.addComponent<ke::CircleCollider2D>(PLAYER_RADIUS, ke::Vec2{0, PLAYER_RADIUS});
    col.tag = "Player";
    o.addChild("Items");
    auto& hits = o.addChild("HitCollisions");
    struct Side {
        const char* name;
        ke::Vec2 offset, size;
    };
    for (const Side& s : {Side{"Up", {0, 0.95f}, {0.5f, 0.5f}}, Side{"Down", {0, -0.2f}, {0.5f, 0.5f}},
                          Side{"Right", {0.55f, 0.35f}, {0.5f, 0.5f}}, Side{"Left", {-0.55f, 0.35f}, {0.5f, 0.5f}}}) {
        auto& h = hits.addChild(s.name);
        auto& box = h.addComponent<ke::BoxCollider2D>(s.size, s.offset);
        box.isTrigger = true;
        box.tag = "PlayerHit";
    }
    auto& roop = o.addChild(Player::ROOP_EMOTIONS);
    roop.setLocalPosition({0, BALLOON_HEIGHT});
    for (const char* t : RoopEmotions::TYPE_NAMES) {
        auto& b = roop.addChild(t);
        b.addComponent<ke::SpriteRenderer>().sortingLayer = ke::SortingLayer::Effects;
        b.addComponent<ke::Animator>().addStates(std::string("RoopEmotion_") + t);
        b.setActive(false);
    }
    roop.addComponent<RoopEmotions>();
    auto& p = o.addComponent<Player>();
    p.ChangeDirection(direction);
    p.ChangeAnimation(Player::GetAnimationName(direction));
    return p;
}

Npc& CreateNpc(ke::GameObject& parent, const std::string& name, const std::string& sprite, ke::Vec2 position,
               CharacterDirection direction, Character::Status status) {
    auto& o = characterObject(parent, name, sprite, position);
    // Kinematic: moved by its tweens, never pushed, and it still sets off the areas it walks into.
    o.addComponent<ke::Rigidbody2D>(ke::BodyType::Kinematic);
    auto& capsule = o.addComponent<ke::CapsuleCollider2D>(ke::Vec2{0.7f, 0.5f}, ke::CapsuleDirection::Horizontal,
                                                          ke::Vec2{0, PLAYER_RADIUS});
    capsule.tag = "NPC";
    auto& box = o.addComponent<ke::BoxCollider2D>(ke::Vec2{0.6f, 0.6f}, ke::Vec2{0, PLAYER_RADIUS});
    box.tag = "NPC";
    auto& npc = o.addComponent<Npc>();
    npc._direction = direction;
    npc._status = status;
    return npc;
}

Hero& CreateHero(ke::GameObject& parent, const std::string& name, const std::string& sprite, ke::Vec2 position) {
    return characterObject(parent, name, sprite, position).addComponent<Hero>();
}

Player& SpawnPlayer(ke::GameObject& characters, const std::string& playableCharacter, ke::Vec2 position,
                    CharacterDirection direction) {
    auto* pm = PlayerManager::InstanceIfPresent();
    std::string sprite = pm ? pm->GetPlayerPrefab(playableCharacter) : playableCharacter;
    Player& p = CreatePlayer(characters, sprite, position, direction);
    if (pm) pm->SetPlayerInfo(&p);
    return p;
}

void RegisterCharacters() {
    static bool once = false;
    if (once) return;
    once = true;
    InstallPixelSnapping();
    StateDump::Get().Add("player", [] {
        auto* pm = PlayerManager::InstanceIfPresent();
        Player* p = pm ? pm->GetPlayer() : nullptr;
        if (!p) return nlohmann::json(nullptr);
        ke::Vec2 pos = p->Position();
        // What the player holds up in the hands (Player::AddItem), by name.
        nlohmann::json carrying = nlohmann::json::array();
        if (ke::GameObject* items = p->Items())
            for (const auto& c : items->children())
                if (!c->destroyed()) carrying.push_back(c->name());
        return nlohmann::json{{"position", {pos.x, pos.y}},
                              {"carrying", carrying},
                              {"direction", ToString(p->Direction())},
                              {"status", p->CurrentStatus() == Character::Status::WALK ? "WALK" : "IDLE"},
                              {"active", p->IsActive()},
                              {"moveSpeed", p->MoveSpeed()},
                              {"emotion", p->IsShowingEmotion()}};
    });
}
