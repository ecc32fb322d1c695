// kv-battle-sim: fights a quest's battle without the game and prints the winner, the fight's
// simulated time and its log; or, with --balance, finds for every quest the smallest party level
// that wins half the seeds.
#include "Simulation.h"

#include "battles/rules/ArtDescriptors.h"
#include "battles/rules/QuestCatalogue.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace kv::battle;

namespace {

void usage()
{
    std::cout <<
        "usage: kv-battle-sim --quest N [--castle L] [--seed S] (--heroes TYPE:LVL,... | --save FILE [--party 1,2,3])\n"
        "                     [--runs N] [--quiet] [--res DIR] [--art DIR] [--units FILE]\n"
        "       kv-battle-sim --balance [--seeds N] [--types TYPE,TYPE,TYPE] [--out FILE] [--res DIR]\n"
        "  --quest N    quest 1 to 40            --castle L  castle level (1)\n"
        "  --seed S     random seed (1)          --runs N    fight seeds S to S+N-1, print the wins\n"
        "  --heroes     hero types and levels, fair items for the level\n"
        "  --save FILE  heroes of a save file's roster (all, or the places given by --party)\n"
        "  --art DIR    resource folder with the unit art's descriptors (the build's)\n"
        "  --balance    the smallest party level winning half of the seeds, per quest, at castle 1 and 5\n";
}

// The whole text must be a decimal number: an empty text or "12x" throws. Negative numbers pass,
// so ranges are for the caller to check.
long number(const char* s, const char* what)
{
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end) throw std::invalid_argument(std::string("bad ") + what + ": " + s);
    return v;
}

// The smallest level from 1 to 99 at which the party wins at least half of the seeds.
int levelNeeded(const sim::Catalogues& c, int quest, double castle, const std::vector<std::string>& types, int seeds)
{
    // Builds a new party of fair heroes, all of the same level, and returns its share of won
    // seeds.
    auto rate = [&](int lvl) {
        sim::Setup s;
        s.quest = quest;
        s.castle = castle;
        for (const auto& t : types) s.heroes.push_back(sim::fairHero(c, t, lvl));
        return sim::winRate(c, s, seeds);
    };
    int lo = 1, hi = 99;
    // 100 stands for "not even level 99 is enough". Testing the top first also gives the search
    // below a level known to win.
    if (rate(hi) < 0.5) return 100;
    // Halves the range, taking for granted that a higher level does not win less often. hi has
    // been seen to win at least half, and levels below lo are taken to fail. The first middle is
    // 50, then 25 or 75, so at most seven more rates are needed, each costing a battle per seed.
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (rate(mid) >= 0.5) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

int balance(const sim::Catalogues& c, int seeds, const std::vector<std::string>& types, const std::string& out)
{
    // Two forms of the same result: a Markdown table for standard output and plain columns for the
    // optional file. Progress goes to standard error, so redirected output holds just the table.
    std::ostringstream table;
    table << "| Quest | Enemy | Castle 1 | Castle 5 |\n|---|---|---|---|\n";
    std::ostringstream data;
    data << "# quest castle1 castle5\n";
    for (int q = 1; q <= questCount; ++q) {
        const json& quest = questCatalogue()[static_cast<size_t>(q - 1)];
        int l1 = levelNeeded(c, q, 1, types, seeds);
        int l5 = levelNeeded(c, q, 5, types, seeds);
        // Turns levelNeeded's 100 into words for the table; the data file keeps the bare number.
        auto cell = [](int l) { return l > 99 ? std::string("over 99") : std::to_string(l); };
        table << "| " << q << (isTrue(quest, "boss") ? " (boss)" : "") << " | " << c.get_txt(text(quest, "pface"))
              << " | " << cell(l1) << " | " << cell(l5) << " |\n";
        data << q << " " << l1 << " " << l5 << "\n";
        std::cerr << "quest " << q << ": " << l1 << " " << l5 << "\n";
    }
    std::cout << table.str();
    if (!out.empty()) {
        std::ofstream f(out);
        f << data.str();
        // A file that could not be opened fails here too, because writing to a failed stream
        // leaves it failed. The table has already been printed by then, so only the file is lost.
        if (!f) {
            std::cerr << "cannot write " << out << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The two macros give the default folders, which --res and --art replace.
    std::string res = KV_SIM_RES_DIR, art = KV_SIM_ART_DIR, units, heroes, saveFile, party, out, types = "warrior,highelf,mag_blue";
    int quest = 0, runs = 1, seeds = 100;
    double castle = 1;
    uint64_t seed = 1;
    bool quiet = false, doBalance = false;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            // Takes the argument after the option and moves i onto it, so the loop does not read
            // the value as an option of its own.
            auto next = [&]() -> const char* {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--quest") quest = static_cast<int>(number(next(), "quest"));
            else if (a == "--castle") castle = static_cast<double>(number(next(), "castle level"));
            else if (a == "--seed") seed = static_cast<uint64_t>(number(next(), "seed"));
            else if (a == "--runs") runs = static_cast<int>(number(next(), "runs"));
            else if (a == "--seeds") seeds = static_cast<int>(number(next(), "seeds"));
            else if (a == "--heroes") heroes = next();
            else if (a == "--save") saveFile = next();
            else if (a == "--party") party = next();
            else if (a == "--types") types = next();
            else if (a == "--out") out = next();
            else if (a == "--res") res = next();
            else if (a == "--units") units = next();
            else if (a == "--art") art = next();
            else if (a == "--quiet") quiet = true;
            else if (a == "--balance") doBalance = true;
            else if (a == "--list-quests") {
                // Answers at once from the built-in quests, before a catalogue is loaded; later
                // arguments are not looked at. The numbers start at 1, as --quest expects.
                json list = json::array();
                int n = 0;
                for (const json& q : questCatalogue())
                    list.push_back({{"n", ++n}, {"pface", q["pface"]}, {"boss", isTrue(q, "boss")}});
                std::cout << list.dump() << "\n";
                return 0;
            }
            else if (a == "--help" || a == "-h") {
                usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown option " + a);
            }
        }
        sim::Catalogues c = sim::loadCatalogues(res, units);
        c.lengths = sim::artLengths(art);
        // Not an error: simulate then uses defaultLength. The note goes to standard error so that
        // it stays out of the results.
        if (!c.lengths) std::cerr << "kv-battle-sim: no unit art in " << art << ", default action lengths\n";
        // Balance mode leaves before the checks below, so it needs neither --quest nor heroes. It
        // goes through all quests at its own two castle levels.
        if (doBalance) {
            std::vector<std::string> list;
            std::stringstream ss(types);
            for (std::string t; std::getline(ss, t, ',');) list.push_back(t);
            return balance(c, seeds, list, out);
        }
        if (quest < 1 || quest > questCount) throw std::invalid_argument("--quest must be 1 to 40");
        if (castle < 1) throw std::invalid_argument("--castle must be 1 or more");
        if (runs < 1) throw std::invalid_argument("--runs must be 1 or more");
        sim::Setup s;
        s.quest = quest;
        s.castle = castle;
        // When both are given, --heroes wins and the save is not read.
        if (!heroes.empty()) {
            s.heroes = sim::heroList(c, heroes);
        } else if (!saveFile.empty()) {
            std::ifstream f(saveFile, std::ios::binary);
            std::stringstream text;
            text << f.rdbuf();
            json save = json::parse(text.str(), nullptr, false);
            // f is in a failed state if the file did not open; text that is not JSON shows up as a
            // discarded value.
            if (!f || save.is_discarded()) throw std::runtime_error("cannot read the save " + saveFile);
            std::vector<int> places;
            std::stringstream ps(party);
            // Without --party the list stays empty, which heroesFromSave takes as the whole
            // roster.
            for (std::string p; std::getline(ps, p, ',');) places.push_back(static_cast<int>(number(p.c_str(), "place")));
            s.heroes = sim::heroesFromSave(save, places);
            if (s.heroes.empty()) throw std::runtime_error("no heroes in " + saveFile);
        } else {
            throw std::invalid_argument("give --heroes or --save");
        }
        const json& q = questCatalogue()[static_cast<size_t>(quest - 1)];
        int wins = 0;
        for (int r = 0; r < runs; ++r) {
            // Runs take consecutive seeds: --seed 5 --runs 3 fights seeds 5, 6 and 7. A single run
            // can be repeated by passing its printed seed.
            s.seed = seed + static_cast<uint64_t>(r);
            sim::Result result = sim::simulate(c, s);
            wins += result.win ? 1 : 0;
            // Several quiet runs print just the total at the end. One quiet run still prints its
            // summary and leaves out the log.
            if (runs > 1 && quiet) continue;
            std::cout << text(q, "tag") << " against " << c.get_txt(text(q, "pface")) << " at castle level " << castle
                      << ", seed " << s.seed << "\n";
            // s.heroes still holds the party as it was before the fight; the final health comes
            // from the result, which keeps the same order.
            for (size_t i = 0; i < s.heroes.size(); ++i)
                std::cout << "  hero " << i + 1 << ": " << text(s.heroes[i], "nick") << " ("
                          << text(s.heroes[i], "uid") << ", level " << numberKey(number(s.heroes[i], "lvl", 1))
                          << ") ends with " << floorText(result.heroHp[i]) << " hp\n";
            std::cout << "winner: " << (result.win ? "party" : "enemy") << "\n";
            char t[32];
            std::snprintf(t, sizeof t, "%.2f", result.fightMs / 1000);
            std::cout << "time: " << t << " s\n";
            if (!quiet) {
                std::cout << "log:\n";
                for (const auto& l : result.lines) std::cout << "  " << l << "\n";
            }
        }
        if (runs > 1) std::cout << "wins: " << wins << " of " << runs << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Exit code 2 covers bad arguments, unreadable input and other exceptions, while 1 means
        // the balance file could not be written. A lost battle still exits with 0.
        std::cerr << "kv-battle-sim: " << e.what() << "\n";
        return 2;
    }
}
