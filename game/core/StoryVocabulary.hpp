#pragma once
// The story's vocabulary: every quest, item, story event, game-over message and playable
// character is one of these strings. They are the single source of the names used by the save
// file, the rooms, the hints, the item window and the title's test data.
#include <array>
#include <string_view>

namespace QuestName {
inline constexpr const char* 城下町でのイベントを見た = "城下町でのイベントを見た";
inline constexpr const char* オープニングを見た = "オープニング";
inline constexpr const char* 怪しい人の情報1を聞いた = "怪しい人の情報1を聞いた";
inline constexpr const char* 怪しい人の情報2を聞いた = "怪しい人の情報2を聞いた";
inline constexpr const char* 怪しい人の情報3を聞いた = "怪しい人の情報3を聞いた";
inline constexpr const char* 霧に関する情報が集まった = "霧に関する情報が集まった";
inline constexpr const char* 怪しい人の情報を伝えた = "怪しい人の情報を伝えた";
inline constexpr const char* レインの装備を手に入れた = "レインの装備を手に入れた";
inline constexpr const char* 怪しい人と出会った = "怪しい人と出会った";
inline constexpr const char* 怪しい人と出会ったのを伝えた = "怪しい人と出会ったのを伝えた";
inline constexpr const char* 細い木の棒を手に入れた = "細い木の棒を手に入れた";
inline constexpr const char* 牢屋のカギを手に入れた = "牢屋のカギを手に入れた";
inline constexpr const char* 折れた木の棒を手に入れた = "折れた木の棒を手に入れた";
inline constexpr const char* 牢屋のカギを使った = "牢屋のカギを使った";
inline constexpr const char* シグルドの装備を手に入れた = "シグルドの装備を手に入れた";
inline constexpr const char* 太い木の棒を手に入れた = "太い木の棒を手に入れた";
inline constexpr const char* たいまつを手に入れた = "たいまつを手に入れた";
inline constexpr const char* 松明_1に火をつけた = "松明_1に火をつけた";
inline constexpr const char* 松明_2に火をつけた = "松明_2に火をつけた";
inline constexpr const char* 松明_3に火をつけた = "松明_3に火をつけた";
inline constexpr const char* 松明_4に火をつけた = "松明_4に火をつけた";
inline constexpr const char* つるはしを手に入れた = "つるはしを手に入れた";
inline constexpr const char* つるはしを使った = "つるはしを使った";
inline constexpr const char* コブラを倒した = "コブラを倒した";
inline constexpr const char* 中庭で魔物を倒した = "中庭で魔物を倒した";
inline constexpr const char* 欠けた包丁を手に入れた = "欠けた包丁を手に入れた";
inline constexpr const char* 包丁を手に入れた = "包丁を手に入れた";
inline constexpr const char* スープ用の野菜を手に入れた = "スープ用の野菜を手に入れた";
inline constexpr const char* スープ用の野菜を渡した = "スープ用の野菜を渡した";
inline constexpr const char* 動力室を見てくるよう頼まれた = "動力室を見てくるよう頼まれた";
inline constexpr const char* 黒こしょうを手に入れた = "黒こしょうを手に入れた";
inline constexpr const char* 黒こしょうを使った = "黒こしょうを使った";
inline constexpr const char* 動力室のカギを手に入れた = "動力室のカギを手に入れた";
inline constexpr const char* 動力室のカギを開けた = "動力室のカギを開けた";
inline constexpr const char* 動力スイッチをONにした = "動力スイッチをONにした";
inline constexpr const char* 野菜と水が用意できた = "野菜と水が用意できた";
inline constexpr const char* シェフ特製の野菜スープを手に入れた = "シェフ特製の野菜スープを手に入れた";
inline constexpr const char* シェフ特製の野菜スープを渡した = "シェフ特製の野菜スープを渡した";
inline constexpr const char* 中庭のおじいさんのことを聞いた = "中庭のおじいさんのことを聞いた";
inline constexpr const char* おじいさんの手紙を受け取った = "おじいさんの手紙を受け取った";
inline constexpr const char* 盗賊から伝言を頼まれた = "盗賊から伝言を頼まれた";
inline constexpr const char* 宝箱の開け方を聞いた = "宝箱の開け方を聞いた";
inline constexpr const char* 高級ワインを手に入れた = "高級ワインを手に入れた";
inline constexpr const char* 高級ワインを使った = "高級ワインを使った";
inline constexpr const char* とても古そうな書物を手に入れた = "とても古そうな書物を手に入れた";
inline constexpr const char* ニワトリを見つける_1 = "ニワトリを見つける_1";
inline constexpr const char* ニワトリを見つける_2 = "ニワトリを見つける_2";
inline constexpr const char* ニワトリを見つける_3 = "ニワトリを見つける_3";
inline constexpr const char* とても古そうな書物を渡した = "とても古そうな書物を渡した";
inline constexpr const char* 排水スイッチをONにした = "排水スイッチをONにした";
inline constexpr const char* スライムを倒した = "スライムを倒した";
inline constexpr const char* 錆びた扉を開いた = "錆びた扉を開いた";
inline constexpr const char* 血のメモを読んだ = "血のメモを読んだ";
inline constexpr const char* 大臣に兵士長のことを伝えた = "大臣に兵士長のことを伝えた";
inline constexpr const char* 魔物について学者と話した = "魔物について学者と話した";
inline constexpr const char* 魔物についての本を読んだ = "魔物についての本を読んだ";
inline constexpr const char* 空きビンを手に入れた = "空きビンを手に入れた";
inline constexpr const char* 食塩を手に入れた = "食塩を手に入れた";
inline constexpr const char* キレイな水を手に入れた = "キレイな水を手に入れた";
inline constexpr const char* 聖水を手に入れた = "聖水を手に入れた";
inline constexpr const char* ひとりごとの情報を聞いた = "ひとりごとの情報を聞いた";
inline constexpr const char* 聖水を使った = "聖水を使った";
inline constexpr const char* 魔物のことを大臣に話した = "魔物のことを大臣に話した";
inline constexpr const char* たいまつに水をかけた = "たいまつに水をかけた";
inline constexpr const char* 夜光石を手に入れた = "夜光石を手に入れた";
inline constexpr const char* 退魔の剣を手に入れた = "退魔の剣を手に入れた";
// Every quest in story order.
inline constexpr std::array<const char*, 66> All = {
    城下町でのイベントを見た,
    オープニングを見た,
    怪しい人の情報1を聞いた,
    怪しい人の情報2を聞いた,
    怪しい人の情報3を聞いた,
    霧に関する情報が集まった,
    怪しい人の情報を伝えた,
    レインの装備を手に入れた,
    怪しい人と出会った,
    怪しい人と出会ったのを伝えた,
    細い木の棒を手に入れた,
    牢屋のカギを手に入れた,
    折れた木の棒を手に入れた,
    牢屋のカギを使った,
    シグルドの装備を手に入れた,
    太い木の棒を手に入れた,
    たいまつを手に入れた,
    松明_1に火をつけた,
    松明_2に火をつけた,
    松明_3に火をつけた,
    松明_4に火をつけた,
    つるはしを手に入れた,
    つるはしを使った,
    コブラを倒した,
    中庭で魔物を倒した,
    欠けた包丁を手に入れた,
    包丁を手に入れた,
    スープ用の野菜を手に入れた,
    スープ用の野菜を渡した,
    動力室を見てくるよう頼まれた,
    黒こしょうを手に入れた,
    黒こしょうを使った,
    動力室のカギを手に入れた,
    動力室のカギを開けた,
    動力スイッチをONにした,
    野菜と水が用意できた,
    シェフ特製の野菜スープを手に入れた,
    シェフ特製の野菜スープを渡した,
    中庭のおじいさんのことを聞いた,
    おじいさんの手紙を受け取った,
    盗賊から伝言を頼まれた,
    宝箱の開け方を聞いた,
    高級ワインを手に入れた,
    高級ワインを使った,
    とても古そうな書物を手に入れた,
    ニワトリを見つける_1,
    ニワトリを見つける_2,
    ニワトリを見つける_3,
    とても古そうな書物を渡した,
    排水スイッチをONにした,
    スライムを倒した,
    錆びた扉を開いた,
    血のメモを読んだ,
    大臣に兵士長のことを伝えた,
    魔物について学者と話した,
    魔物についての本を読んだ,
    空きビンを手に入れた,
    食塩を手に入れた,
    キレイな水を手に入れた,
    聖水を手に入れた,
    ひとりごとの情報を聞いた,
    聖水を使った,
    魔物のことを大臣に話した,
    たいまつに水をかけた,
    夜光石を手に入れた,
    退魔の剣を手に入れた,
};
}  // namespace QuestName

namespace ItemName {
inline constexpr const char* 細い木の棒 = "細い木の棒";
inline constexpr const char* 牢屋のカギ = "牢屋のカギ";
inline constexpr const char* 折れた木の棒 = "折れた木の棒";
inline constexpr const char* 太い木の棒 = "太い木の棒";
inline constexpr const char* たいまつ = "たいまつ";
inline constexpr const char* つるはし = "つるはし";
inline constexpr const char* 欠けた包丁 = "欠けた包丁";
inline constexpr const char* 包丁 = "包丁";
inline constexpr const char* スープ用の野菜 = "スープ用の野菜";
inline constexpr const char* 黒こしょう = "黒こしょう";
inline constexpr const char* 動力室のカギ = "動力室のカギ";
inline constexpr const char* シェフ特製の野菜スープ = "野菜スープ";
inline constexpr const char* おじいさんの手紙 = "おじいさんの手紙";
inline constexpr const char* 高級ワイン = "高級ワイン";
inline constexpr const char* とても古そうな書物 = "とても古い書物";
inline constexpr const char* 空きビン = "空きビン";
inline constexpr const char* 食塩 = "食塩";
inline constexpr const char* キレイな水 = "キレイな水";
inline constexpr const char* 聖水 = "聖水";
inline constexpr const char* 夜光石 = "夜光石";
inline constexpr const char* 退魔の剣 = "退魔の剣";
inline constexpr std::array<const char*, 21> All = {
    細い木の棒,
    牢屋のカギ,
    折れた木の棒,
    太い木の棒,
    たいまつ,
    つるはし,
    欠けた包丁,
    包丁,
    スープ用の野菜,
    黒こしょう,
    動力室のカギ,
    シェフ特製の野菜スープ,
    おじいさんの手紙,
    高級ワイン,
    とても古そうな書物,
    空きビン,
    食塩,
    キレイな水,
    聖水,
    夜光石,
    退魔の剣,
};
}  // namespace ItemName

namespace EventName {
inline constexpr const char* オープニングを終える = "オープニングを終える";
inline constexpr const char* 中庭に魔物が現れる = "中庭に魔物が現れる";
inline constexpr const char* 中庭で魔物と戦う = "中庭で魔物と戦う";
inline constexpr const char* お褒めの言葉をもらう = "お褒めの言葉をもらう";
inline constexpr std::array<const char*, 4> All = {オープニングを終える, 中庭に魔物が現れる, 中庭で魔物と戦う, お褒めの言葉をもらう};
}  // namespace EventName

// The message the game-over screen shows for each way to lose.
namespace GameOverMessage {
inline constexpr const char* 大臣を怒らせる = "大臣を激怒させてしまった";
inline constexpr const char* 兵士に見つかる = "見張りの兵士に見つかってしまった";
inline constexpr const char* コブラに殺される = "コブラに噛みつかれて死んでしまった";
inline constexpr const char* ワインに引火 = "ワインに引火して爆発してしまった";
inline constexpr const char* スライムに殺される = "スライムの体液で溶けて死んでしまった";
inline constexpr const char* マンティコアに殺される = "マンティコアの猛烈な攻撃によって全滅した";
inline constexpr const char* 兵士長に殺される = "兵士長の攻撃で死んでしまった";
inline constexpr std::array<const char*, 7> All = {大臣を怒らせる, 兵士に見つかる, コブラに殺される, ワインに引火, スライムに殺される, マンティコアに殺される, 兵士長に殺される};
}  // namespace GameOverMessage

namespace PlayableCharacter {
inline constexpr const char* HERO = "Hero";
inline constexpr const char* NAKED_HERO = "NakedHero";
inline constexpr const char* FIGHTER = "Fighter";
inline constexpr const char* NAKED_FIGHTER = "NakedFighter";
inline constexpr std::array<const char*, 4> All = {HERO, NAKED_HERO, FIGHTER, NAKED_FIGHTER};
}  // namespace PlayableCharacter

// True when the name is one of the table's values.
template <size_t N>
bool IsOneOf(const std::array<const char*, N>& table, std::string_view name) {
    for (const char* v : table)
        if (name == v) return true;
    return false;
}
