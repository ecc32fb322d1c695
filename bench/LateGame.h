#pragma once
// A late-game town for the figures: a documents folder holding a save with many heroes wearing
// items, nine crafters at work and a full inventory, and a headless game started over it on a
// manual clock. Each figure takes the parts it needs.
#include "core/Game.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvbench {

namespace fs = std::filesystem;
using kv::json;

constexpr double kWall = 1700000000;

inline std::string resource(const std::string& name)
{
    std::ifstream f(fs::path(KV_BENCH_RES_DIR) / name);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// n heroes of eight types, six items each from the catalogue's wearable items; the first
// `away` of them are out on a quest.
inline json lateRoster(const kv::ItemsData& items, int n = 60, int away = 12)
{
    std::vector<int> ids;
    for (auto it = items.records.begin(); it != items.records.end(); ++it)
        if (it->contains("prms")) ids.push_back(std::stoi(it.key()));
    if (ids.empty()) ids.push_back(1);
    const char* types[] = {"warrior", "highelf", "paladin", "archer", "elf", "gnom", "mag_white", "succubus"};
    json rooster = json::array();
    for (int h = 0; h < n; ++h) {
        json slots = json::array();
        for (int k = 0; k < 6; ++k)
            slots.push_back({{"uid", ids[static_cast<size_t>(h * 6 + k) % ids.size()]}, {"quality", 1 + k % 4}, {"value", 100}});
        rooster.push_back({{"uid", types[h % 8]}, {"nick", "Hero " + std::to_string(h)}, {"lvl", 1 + h % 20},
                           {"xp", h * 13.5}, {"hp", 40 + h}, {"hpmax", 120}, {"act", h < away ? "quest" : "rest"},
                           {"slots", slots}, {"addon", "dmg:5,armor:3"}, {"addons", {"vamp:2", "dodge:4"}},
                           {"sparring", h % 5}, {"shooting", h % 3}, {"casting", 0}, {"mining", 1},
                           {"hiredtime", kWall - 100000 + h}});
    }
    return rooster;
}

inline kv::ItemsData itemCatalogue()
{
    kv::ItemsData items;
    items.load(resource("stuff/kavor_vensik_items.json"), kv::buildMatsData());
    return items;
}

// Nine crafters in the middle of long batches.
inline json busyCrafters()
{
    const char* tags[] = {"druid", "weaponsmith", "blacksmith", "carpenter", "tailor",
                          "jewelry", "tinkerer", "enchanter", "manager"};
    const int made[] = {410, 31, 73, 46, 111, 124, 150, 410, 31};
    json crafters = json::array();
    for (int i = 0; i < 9; ++i)
        crafters.push_back({{"tag", tags[i]}, {"lvl", 1 + i % 3}, {"xp", 3}, {"item_id", made[i]}, {"p", 1},
                            {"times", 0}, {"timesmax", 50}, {"seconds", kWall}, {"speedBase", 40},
                            {"speed", 40}, {"valuernd", true}, {"valuerndmin", 90}, {"valuerndadd", 20}});
    return crafters;
}

inline json fullInventory(int n = 500)
{
    json items = json::array();
    for (int i = 0; i < n; ++i) items.push_back({{"uid", 1 + i % 140}, {"quality", 1 + i % 5}, {"value", 90 + i % 21}});
    return items;
}

// A temporary documents folder, empty or with save3.json holding the record.
struct Docs {
    fs::path dir;
    Docs()
    {
        std::string t = (fs::temp_directory_path() / "kv-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
    }
    explicit Docs(const json& save) : Docs() { std::ofstream(dir / "save3.json") << save.dump(); }
    ~Docs()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Docs(const Docs&) = delete;
    Docs& operator=(const Docs&) = delete;
};

// A headless game started over the folder, past its launch (100 ms and a frame).
inline std::unique_ptr<kv::Game> startedGame(const Docs& d, const std::shared_ptr<kv::ManualClock>& clock,
                                             int width = 0, int height = 0)
{
    kv::GameOptions o;
    o.documentsDir = d.dir;
    o.resourceDirs = {KV_BENCH_RES_DIR};
    o.clock = clock;
    o.seed = 1;
    o.headless = true;
    o.console = [](const std::string&) {};
    if (width > 0) {
        o.width = width;
        o.height = height;
    }
    auto g = std::make_unique<kv::Game>(std::move(o));
    g->start();
    clock->advance(100);
    g->frame();
    return g;
}

} // namespace kvbench
