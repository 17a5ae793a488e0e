#pragma once
// A test in the development room: the game started headless on the test map with the player in
// control, and the test's own dialogs (`View`, a DialogueView) showing the lines and choices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/characters/Player.hpp"
#include "game/dialogue/DialogueView.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "tests/game/core/GameHarness.hpp"

template <class View>
struct InTestMap : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrune-testmap-" + std::to_string(::getpid()));
    View view;
    void SetUp() override {
        ASSERT_TRUE(harness::StartInTestMap(dir));
        DialogueView::SetCurrent(&view);
    }
    void TearDown() override {
        DialogueView::SetCurrent(nullptr);
        ke::SceneManager::instance().clearAll();
        std::filesystem::remove_all(dir);
    }
    Stage& stage() { return *Stage::Current(); }
    Player& player() { return *PlayerManager::Instance()->GetPlayer(); }
};
