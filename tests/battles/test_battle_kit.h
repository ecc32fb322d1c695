#pragma once
// A small battle over a plain save record: a scripted random source, a log, recorded events and
// builders for enemies and heroes with only the figures a test names.
#include "battles/rules/BattleEngine.h"
#include "battles/rules/QuestCatalogue.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

using kv::battle::BattleEngine;
using kv::battle::BattleUnit;
using kv::battle::json;

struct RecordedEvents : kv::battle::BattleEvents {
    std::vector<std::string> texts, actions;
    int stunOns = 0, stunOffs = 0, deaths = 0, completes = 0, fightStarts = 0;
    std::optional<bool> win;
    void actionStarted(const BattleUnit& u, const std::string& a, double) override
    {
        actions.push_back(std::to_string(u.index) + ":" + a);
    }
    void floatingText(const BattleUnit& u, const std::string& t) override { texts.push_back(t); }
    void stunOn(const BattleUnit&) override { ++stunOns; }
    void stunOff(const BattleUnit&) override { ++stunOffs; }
    void died(const BattleUnit&) override { ++deaths; }
    void fightStarted() override { ++fightStarts; }
    void complete(bool w) override
    {
        ++completes;
        win = w;
    }
};

// A catalogue entry with every figure neutral but those given.
inline json unitEntry(const json& over = json::object())
{
    json e = {{"hp", 100},     {"dmg", 10},       {"dmg_type", 1}, {"magic_dmg", 0}, {"reload", 1000},
              {"armor", 0},    {"resist", 0},     {"dodge", 0},    {"dmg_crit_c", 0}, {"dmg_crit_v", 150},
              {"vamp", 0},     {"healing", 100}};
    for (auto& [k, v] : over.items()) e[k] = v;
    return e;
}

struct BattleKit {
    json login;
    kv::battle::BattleLogs logs;
    std::deque<double> draws;   // scripted uniform draws, then `fallback`
    double fallback = 0.99;     // no dodge, block, critical or stun unless certain
    int drawsMade = 0;
    std::map<std::string, double> lengths; // "art/action" -> ms
    RecordedEvents events;
    std::unique_ptr<BattleEngine> engine;
    int nextId = 1;
    int questNo = 1;

    explicit BattleKit(double castle = 1, int quest = 1) : questNo(quest)
    {
        login = {{"castle_lvl", castle}, {"rooster", json::array()}};
        kv::battle::linkQuestSaves(login);
        engine = std::make_unique<BattleEngine>(services());
    }
    kv::battle::BattleServices services()
    {
        kv::battle::BattleServices s;
        s.login = [this]() -> json& { return login; };
        s.save = [this]() { return kv::battle::questSaveRecord(login, questNo); };
        s.random = [this] {
            ++drawsMade;
            if (draws.empty()) return fallback;
            double d = draws.front();
            draws.pop_front();
            return d;
        };
        s.sequenceLength = [this](const std::string& art, const std::string& action) {
            auto it = lengths.find(art + "/" + action);
            return it == lengths.end() ? 0.0 : it->second;
        };
        s.get_txt = [](const std::string& key) { return key; };
        s.logs = &logs;
        s.events = &events;
        return s;
    }
    json& save() { return *kv::battle::questSaveRecord(login, questNo); }

    BattleUnit& enemy(const json& over = json::object(), double lvl = 0, const std::string& uid = "foe")
    {
        return engine->addEnemyToQuest(unitEntry(over), uid, lvl);
    }
    // A hero with the derived figures given (hp 100 of 100 and reload 1000 unless set), placed
    // in the roster and added to the party.
    BattleUnit& hero(const json& over = json::object(), bool melee = false, bool inParty = true)
    {
        json h = {{"uid", "hero"}, {"nick", "Hero" + std::to_string(nextId)}, {"lvl", 1}, {"hp", 100},
                  {"hpmax", 100}, {"dmg", 10}, {"dmg_type", 1}, {"reload", 1000}, {"healing", 100},
                  {"dmg_crit_v", 150}, {"id", nextId++}, {"act", "quest"}};
        for (auto& [k, v] : over.items()) h[k] = v;
        login["rooster"].push_back(h);
        json id = h["id"];
        json type = {{"r", melee ? 30 : 200}};
        return engine->addHeroToQuest(
            [this, id]() -> json* {
                for (auto& r : login["rooster"])
                    if (r["id"] == id) return &r;
                return nullptr;
            },
            &type, inParty);
    }
    json& heroRecord(const BattleUnit& u)
    {
        for (auto& r : login["rooster"])
            if (r["nick"] == u.nick) return r;
        throw std::runtime_error("no hero " + u.nick);
    }
    std::vector<std::string> lines()
    {
        const auto* l = logs.logs_get(login, save());
        return l ? *l : std::vector<std::string>{};
    }
    bool logged(const std::string& line)
    {
        auto l = lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    // Lets the action of u end now with an attack, as the tick would.
    void strike(BattleUnit& u)
    {
        u._act = "attack";
        u.actLeft = 0;
        engine->handleUnit(u);
    }
    // Starts the fight and runs it in frames of frameMs for up to ms.
    void fight(double ms, double frameMs = 16)
    {
        engine->startBattle("foe");
        for (double t = 0; t < ms && !engine->decided(); t += frameMs) engine->handleBattle(frameMs, 100);
    }
};

} // namespace kvtest
