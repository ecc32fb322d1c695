/*
 * Gives the battle rules access to one Game through closures for its login record, random source,
 * texts and animation lengths. Save and hero records are looked up again at every use, since a
 * pointer into the login JSON goes stale when an array grows or is re-sorted. The closures hold
 * the Game by reference, so it must outlive them.
 */
#include "battles/questsModule.h"

#include "battles/rules/ArtDescriptors.h"
#include "battles/rules/QuestCatalogue.h"
#include "battles/rules/UnitCheck.h"
#include "core/Game.h"

#include <filesystem>

namespace kv {

void loadQuestCatalogue(Game& game)
{
    // Built into the program; a test may have given the game a small catalogue of its own.
    if (game.quests.empty()) game.quests = battle::questCatalogue();
    // Actions last as long as their animations: the lengths come from the art's descriptors,
    // read without loading a picture.
    if (!game.sequenceLength) {
        std::string root;
        for (const auto& dir : game.files().resourceDirs()) {
            std::error_code ec;
            // The error_code overload makes an unreadable directory count as absent instead of
            // throwing.
            if (std::filesystem::is_directory(dir / "image" / "units", ec)) {
                root = dir.string();
                break;
            }
        }
        // Shared because a std::function is copied: all copies then use one descriptor cache.
        auto art = std::make_shared<ArtDescriptors>(root);
        art->setLog([&game](const std::string& s) { game.print(s); });
        game.sequenceLength = [art](const std::string& id, const std::string& action) {
            return art->sequenceLength(id, action);
        };
    }
    auto print = [&game](const std::string& s) { game.print(s); };
    if (game.unitsData.records.is_object())
        for (auto& [id, entry] : game.unitsData.records.items()) battle::checkUnitNumbers(entry, id, print);
}

void linkQuestSaves(Game& game) { battle::linkQuestSaves(game.login); }

battle::BattleLogs& battleLogs(Game& game)
{
    if (!game.battleLogs)
        game.battleLogs = std::make_unique<battle::BattleLogs>([&game](const std::string& s) { game.print(s); });
    return *game.battleLogs;
}

battle::BattleServices battleServices(Game& game, std::function<json*()> save, battle::BattleEvents* events)
{
    battle::BattleServices s;
    s.login = [&game]() -> json& { return game.login; };
    s.save = std::move(save);
    s.random = [&game] { return game.random().uniform(); };
    s.sequenceLength = [&game](const std::string& art, const std::string& action) {
        // Looked up at call time, so a length source set later still counts; without one the
        // length is 0, as calling an empty std::function would throw.
        return game.sequenceLength ? game.sequenceLength(art, action) : 0.0;
    };
    s.get_txt = [&game](const std::string& key) { return game.get_txt(key); };
    s.logs = &battleLogs(game);
    s.events = events;
    return s;
}

std::function<json*()> questSaveFinder(Game& game, size_t questIndex)
{
    // Rows count quests from 0 and save records from 1: index 0 asks for quest 1.
    return [&game, questIndex]() { return battle::questSaveRecord(game.login, static_cast<int>(questIndex) + 1); };
}

std::function<json*()> heroFinder(Game& game, const json& hero)
{
    // The identity is copied out, because hero may itself lie in the roster that later moves.
    json id = hero.is_object() && hero.contains("id") ? hero["id"] : json();
    json hired = hero.is_object() && hero.contains("hiredtime") ? hero["hiredtime"] : json();
    std::string uid = battle::text(hero, "uid");
    auto last = std::make_shared<size_t>(0);
    return [&game, id, hired, uid, last]() -> json* {
        json* rooster = js::list(game.login, "rooster");
        if (!rooster || !rooster->is_array()) return nullptr;
        auto same = [&](const json& h) {
            if (!h.is_object()) return false;
            if (!id.is_null()) return h.contains("id") && h["id"] == id;
            return !hired.is_null() && h.contains("hiredtime") && h["hiredtime"] == hired &&
                   battle::text(h, "uid") == uid;
        };
        // The remembered index is only a hint and is checked before use. If the hero moved from 3
        // to 1, the test at 3 fails, the scan finds 1 and stores it for next time.
        if (*last < rooster->size() && same((*rooster)[*last])) return &(*rooster)[*last];
        for (size_t i = 0; i < rooster->size(); ++i)
            if (same((*rooster)[i])) {
                *last = i;
                return &(*rooster)[i];
            }
        // The hero has left the roster, or had neither id nor hire time to match; callers must
        // expect null.
        return nullptr;
    };
}

} // namespace kv
