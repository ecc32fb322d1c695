/*
 * Builds the opening's records, names tutorial steps and keeps their done flags under `unlocks` in
 * the save. restep() makes a step's name from its title and its place in a run, and isDone() and
 * setDone() build their key from that name, so records must be named before their flags are used.
 */
#include "toolkit/scrTutorialQueue.h"

namespace kv::tutorial {

std::vector<TutorialStep> initialSteps()
{
    auto rec = [](const char* title, const char* high, const char* parent = "", const char* rule = "",
                  bool glow = false) {
        TutorialStep s;
        s.title = title;
        s.high = high;
        s.parent = parent;
        s.rule = rule;
        s.glow = glow;
        return s;
    };
    // Order and titles decide the names: the three heroes records become heroes_1 to heroes_3, so
    // inserting one shifts which saved flags apply.
    return {
        rec("welcome", "bot_barrack"),
        rec("heroes", "barrak_hire", "bot_barrack"),
        rec("heroes", "hire_first_hero", "barrak_hire", "skip_hire_confirmation"),
        rec("heroes", "bot_quests", "", "skip_hire_confirmation"),
        rec("quests", "quest0", "bot_quests"),
        rec("quests", "questEndOk", "", "wait_for_high"),
        rec("quests", "questEndOk"),
        rec("crafting", "bot_crafters"),
        rec("crafting", "crafters_druid", "bot_crafters"),
        rec("crafting", "order_410"),
        rec("crafting", "crafters_complete_druid"),
        rec("inventory", "", "", "", true),
    };
}

void restep(const std::vector<TutorialStep*>& records)
{
    std::string prev;
    int n = 0;
    for (TutorialStep* s : records) {
        // Titles a, a, b, a give a_1, a_2, b_1, a_1; the returning title shares its flag with the
        // earlier run.
        n = (n > 0 && s->title == prev) ? n + 1 : 1;
        prev = s->title;
        s->step = s->title + "_" + std::to_string(n);
    }
}

void restep(std::vector<TutorialStep>& records)
{
    std::vector<TutorialStep*> all;
    for (auto& r : records) all.push_back(&r);
    restep(all);
}

std::string flagKey(const std::string& step) { return "tutorial_" + step; }

bool isDone(const json& login, const std::string& step)
{
    const json* unlocks = js::get(login, "unlocks");
    return unlocks && js::truthy(*unlocks, flagKey(step));
}

void setDone(json& login, const std::string& step)
{
    js::ensureObject(login, "unlocks")[flagKey(step)] = 1;
}

void restore(json& login, const std::string& id)
{
    json* unlocks = js::get(login, "unlocks");
    // Without an `unlocks` object there is nothing to clear, and none is created.
    if (!unlocks || !unlocks->is_object()) return;
    for (int n = 1; n <= 20; ++n) unlocks->erase(flagKey(id + "_" + std::to_string(n)));
}

bool isOn(const json& login)
{
    const json* v = js::get(login, "tutorial_bol");
    // A missing value, null or the number 0 still means on.
    return !(v && v->is_boolean() && !v->get<bool>());
}

} // namespace kv::tutorial

namespace kv {

bool TutorialQueue::remove(uint64_t serial)
{
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->serial == serial) {
            // base() points one past the reverse iterator's element, so advancing first yields the
            // match itself.
            records_.erase(std::next(it).base());
            return true;
        }
    return false;
}

} // namespace kv
