#include "game/hints/HintGenerator.hpp"

#include <utility>

#include "engine/core/Log.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using namespace QuestName;
// The chain: the first quest not completed gives its entry. Entries 3, 9 and 32 are not used.
const std::pair<const char*, int> CHAIN[] = {
    {オープニングを見た, HintGenerator::OPENING},
    {怪しい人の情報1を聞いた, 0},
    {怪しい人の情報2を聞いた, 1},
    {怪しい人の情報3を聞いた, 2},
    {怪しい人の情報を伝えた, 4},
    {怪しい人と出会った, 5},
    {怪しい人と出会ったのを伝えた, 6},
    {細い木の棒を手に入れた, 7},
    {牢屋のカギを手に入れた, 8},
    {牢屋のカギを使った, 10},
    {シグルドの装備を手に入れた, 11},
    {太い木の棒を手に入れた, 12},
    {たいまつを手に入れた, 13},
    {コブラを倒した, 14},
    {松明_1に火をつけた, 15},
    {松明_2に火をつけた, 16},
    {松明_3に火をつけた, 17},
    {松明_4に火をつけた, 18},
    {つるはしを手に入れた, 19},
    {つるはしを使った, 20},
    {中庭で魔物を倒した, 21},
    {欠けた包丁を手に入れた, 22},
    {包丁を手に入れた, 23},
    {スープ用の野菜を手に入れた, 24},
    {スープ用の野菜を渡した, 25},
    {動力室を見てくるよう頼まれた, 26},
    {黒こしょうを手に入れた, 27},
    {黒こしょうを使った, 28},
    {動力室のカギを手に入れた, 29},
    {動力室のカギを開けた, 30},
    {動力スイッチをONにした, 31},
    {シェフ特製の野菜スープを手に入れた, 33},
    {シェフ特製の野菜スープを渡した, 34},
    {中庭のおじいさんのことを聞いた, 35},
    {おじいさんの手紙を受け取った, 36},
    {盗賊から伝言を頼まれた, 37},
    {宝箱の開け方を聞いた, 38},
    {ニワトリを見つける_1, 39},
    {ニワトリを見つける_2, 40},
    {ニワトリを見つける_3, 41},
    {高級ワインを手に入れた, 42},
    {高級ワインを使った, 43},
    {とても古そうな書物を手に入れた, 44},
    {とても古そうな書物を渡した, 45},
    {排水スイッチをONにした, 46},
    {スライムを倒した, 47},
    {錆びた扉を開いた, 48},
    {血のメモを読んだ, 49},
    {大臣に兵士長のことを伝えた, 50},
    {魔物について学者と話した, 51},
    {魔物についての本を読んだ, 52},
    {空きビンを手に入れた, 53},
    {食塩を手に入れた, 54},
    {キレイな水を手に入れた, 55},
    {聖水を手に入れた, 56},
    {ひとりごとの情報を聞いた, 57},
    {聖水を使った, 58},
    {たいまつに水をかけた, 59},
    {夜光石を手に入れた, 60},
    {退魔の剣を手に入れた, 61},
};
}  // namespace

bool HintGenerator::HasCompletedQuest(const std::string& name) const {
    if (_data) return _data->HasCompletedQuest(name);
    auto* save = SaveDataManager::InstanceIfPresent();
    return save && save->IsReady() && save->GameData().HasCompletedQuest(name);
}

int HintGenerator::CheckProgress() const {
    for (auto& [quest, entry] : CHAIN)
        if (!HasCompletedQuest(quest)) return entry;
    return CLEAR;
}

HintEntity HintGenerator::At(int index) {
    const auto& entities = Hint::Entity().Entities;
    if (index < 0 || index >= static_cast<int>(entities.size())) {
        ke::Log::error("MasterData/Hint has no entry " + std::to_string(index));
        return {};
    }
    return entities[static_cast<size_t>(index)];
}

HintEntity HintGenerator::Generate() const { return At(CheckProgress()); }

HintEntity HintGenerator::Error() const { return At(ERROR); }
