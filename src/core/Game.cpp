#include "core/Game.h"
#include "battles/quendalArt.h"

#include "battles/rules/BattleLog.h"

#include "core/mainExtra.h"
#include "core/mainEquip.h"
#include "online/guildScores.h"
#include "core/mainHire.h"
#include "town/scrBarrack.h"
#include "town/scrDress.h"
#include "town/scrHeroPicker.h"
#include "town/scrMercs.h"
#include "town/scrAddCrafters.h"
#include "town/scrCrafters.h"
#include "town/scrInventory.h"
#include "town/scrOrderItem.h"
#include "town/scrCastle.h"
#include "town/scrPrestige.h"
#include "town/scrShop.h"
#include "toolkit/scrOptions.h"
#include "town/scrAltar.h"
#include "battles/scrOutlandWnd.h"
#include "battles/scrQuests.h"
#include "town/scrBank.h"
#include "online/ostrelBugtracker.h"
#include "online/scrRateme.h"
#include "online/scrTopAds.h"
#include "online/scrArena.h"
#include "online/scrSlaves.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kv {

std::string outlandRowKey(const json& record)
{
    const json* id = js::get(record, "id");
    if (!id) return "outland";
    return "outland" + (id->is_string() ? id->get<std::string>() : js::numberText(js::asNum(*id).value_or(0)));
}

// ---- Service addresses ----------------------------------------------------------------------

const std::vector<std::string>& ServiceAddresses::keys()
{
    static const std::vector<std::string> k = {
        "webServer", "cloudSaveServer", "errorReportsDatabase", "arenaDatabase", "guildDatabase",
        "storePage", "forumPage",       "chatPage",             "developerMail", "gameName",
        "appStorePage", "desktopStorePage"};
    return k;
}

bool ServiceAddresses::set(const std::string& key, const std::string& value)
{
    std::string* slots[] = {&webServer, &cloudSaveServer, &errorReportsDatabase, &arenaDatabase,
                            &guildDatabase, &storePage, &forumPage, &chatPage, &developerMail,
                            &gameName, &appStorePage, &desktopStorePage};
    const auto& k = keys();
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i] == key) {
            *slots[i] = value;
            return true;
        }
    }
    return false;
}

// ---- Construction -----------------------------------------------------------------------------

fs::path Game::defaultDocumentsDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg && fs::path(xdg).is_absolute()) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local/share";
    // A fixed name in a shared folder would let anyone else plant or read the player's saves.
    else return {};
    return base / "kavor-vensik";
}

namespace {

// An error that reached one of the frame's boundaries: the console hears of it, then the error
// reporter; the game goes on with the next step or frame.
void unhandled(Game& g, const char* where, const std::string& what)
{
    g.print("error: " + what);
    if (!g.errorListener) return;
    try {
        g.errorListener(what, OstrelBugtracker::currentStack(where));
    } catch (...) {
        g.print("error: the error listener failed");
    }
}

template <class F>
void guarded(Game& g, const char* where, F&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        unhandled(g, where, e.what());
    } catch (...) {
        unhandled(g, where, "unknown error");
    }
}

uint64_t systemSeed()
{
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

} // namespace

Game::Game(GameOptions options)
    : kavor(*this),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : std::make_shared<SystemClock>()),
      random_(options_.seed ? *options_.seed : systemSeed()),
      files_(options_.documentsDir.empty() ? defaultDocumentsDir() : options_.documentsDir,
             options_.resourceDirs),
      economy_(*this),
      saveRecord_(*this),
      settings_(*this),
      serverTime_(*this)
{
    if (!BuildSwitches::forTarget(options_.target, options_.store)) {
        std::string known;
        for (const auto& t : BuildSwitches::knownTargets()) known += (known.empty() ? "" : ", ") + t;
        throw std::invalid_argument("unknown target \"" + options_.target + "\" (known: " + known + ")");
    }
    if (files_.documentsDir().empty())
        throw std::invalid_argument("no documents folder: neither XDG_DATA_HOME nor HOME is set; "
                                    "name one with --documents DIR");
    std::error_code ec;
    fs::create_directories(files_.documentsDir(), ec);
    auto perms = fs::status(files_.documentsDir(), ec).permissions();
    if (!ec && (perms & fs::perms::others_write) != fs::perms::none)
        print("warning: the documents folder " + files_.documentsDir().string() +
              " is writable by other users, who could change or replace the saves in it");

    http_ = std::make_unique<Http>();
    stage_ = std::make_unique<Stage>(options_.width, options_.height);
    runtime_ = std::make_unique<Runtime>(*clock_);
    runtime_->pollInput = [this] {
        guarded(*this, "input", [this] { input_.dispatch([this](const InputEvent& e) { onInput(e); }); });
    };
    // A callback that throws leaves the answers after it for the next frame's poll.
    runtime_->pollNetwork = [this] { guarded(*this, "network answer", [this] { http_->poll(); }); };

    _itemAchievement = std::make_unique<ItemAchievement>();
    ostrelAnalytics = std::make_unique<OstrelAnalytics>();
    adsObj = std::make_unique<AdsObj>();
    mainCloud = std::make_unique<MainCloud>();
    tutorials = std::make_unique<Tutorials>();

    // Addresses of the build, then those given to this run.
    if (auto text = loadFile(files_, "data/services.json", Folder::Resources)) {
        auto cfg = js::parse(*text);
        if (cfg && cfg->is_object()) {
            for (auto it = cfg->begin(); it != cfg->end(); ++it)
                if (auto v = js::asText(*it)) addresses_.set(it.key(), *v);
        } else {
            print("data/services.json does not decode; no outside service is reached");
        }
    }
    for (const auto& [k, v] : options_.services)
        if (!addresses_.set(k, v)) print("unknown service address \"" + k + "\"");
}

Game::~Game()
{
    // The crafting modules hold rows of windows: they go before the windows.
    scrCrafters.reset();
    scrAddCrafters.reset();
    scrOrderItem.reset();
    scrInventory.reset();
    scrItemPicker.reset();
    scrItemsHelp.reset();
    scrShop.reset();
    scrPrestige.reset();
    scrCastle.reset();
    // Modules with frame work leave the frame listeners while they still exist.
    scrOptions.reset();
    scrAltar.reset();
    bars.clear();
    scrQuests.reset();
    scrBank.reset();
    tutorials.reset();
    // Windows go first: their groups leave the tree while it still exists.
    screens.clear();
    windows_.clear();
    // The pointer layer and the column manager leave the frame listeners while they still exist.
    injectScrGUI.reset();
    columns.reset();
}

void Game::print(const std::string& line) const
{
    // Lines carry names and ids from the save: nothing in them may act on the terminal.
    std::string safe = consoleSafe(line);
    if (options_.console) options_.console(safe);
    else std::cout << safe << std::endl;
}

double Game::getSeconds() const
{
    return std::floor(clock_->getSeconds());
}

double Game::smoothSeconds() const
{
    return mainGroup.otime1 + (getTimer() - mainGroup.otime1000) / 1000.0;
}

std::optional<size_t> Game::getQuestByTag(const std::string& tag) const
{
    for (size_t i = 0; i < quests.size(); ++i)
        if (js::text(quests[i], "tag") == tag) return i;
    return std::nullopt;
}

// ---- Windows ------------------------------------------------------------------------------------

void Game::putScene(Wnd* wnd, Wnd* after)
{
    auto it = std::find(screens.begin(), screens.end(), wnd);
    if (it == screens.end() || wnd == after) return;
    screens.erase(it);
    auto at = std::find(screens.begin(), screens.end(), after);
    screens.insert(at == screens.end() ? at : at + 1, wnd);
}

void Game::putSceneFirst(Wnd* wnd)
{
    auto it = std::find(screens.begin(), screens.end(), wnd);
    if (it == screens.end()) return;
    screens.erase(it);
    screens.insert(screens.begin(), wnd);
}

Wnd* Game::findWnd(const std::string& name) const
{
    for (Wnd* w : screens)
        if (w->name() == name) return w;
    return nullptr;
}

// ---- Frames ---------------------------------------------------------------------------------------

void Game::frame()
{
    guarded(*this, "frame", [this] { runtime_->runFrame(); });
}

void Game::onInput(const InputEvent& e)
{
    if (auto* s = std::get_if<SystemEvent>(&e)) {
        systemEvent(s->type);
        return;
    }
    if (auto* r = std::get_if<ResizeEvent>(&e)) {
        stage_->setContentSize(r->width, r->height);
        if (resizeRegistered_) resizeHandler();
        return;
    }
    // The loading cover lies over everything: what it covers gets nothing while it is up.
    if (ostrelLoading && ostrelLoading->coversInput()) {
        ostrelLoading->onInput(e);
        return;
    }
    for (size_t i = 0; i < inputListeners.size(); ++i) {
        auto l = inputListeners[i];
        if (l) l(e);
    }
}

void Game::systemEvent(SystemEventType type)
{
    for (size_t i = 0; i < systemEventListeners.size(); ++i) {
        auto l = systemEventListeners[i];
        if (l) l(type);
    }
    if (!systemListener_) return;
    // The smooth clock restarts from the wall clock; progress is computed from saved wall times,
    // so a pause is caught up at once. The tick's own frame stamp is left alone on purpose.
    mainGroup.otime1000 = getTimer();
    mainGroup.otime1 = getSeconds();
    if (type == SystemEventType::applicationResume) {
        // Immersive system bars exist only on phones.
    }
}

void Game::resizeHandler()
{
    // Before the column manager exists the provisional values hold.
    if (mainGroup.loading || !columns) return;
    columns->resizeHandler();
}

void Game::startGame()
{
    if (tickListener_) runtime_->frameListeners.remove(tickListener_);
    tickListener_ = runtime_->frameListeners.add([this](double) {
        // The game goes on in the next frame; the error reporter hears of it.
        guarded(*this, "tick", [this] { tick(); });
    });
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i]) bars[i]->restore();
    if (kavor.calcPets) kavor.calcPets();
    ostrelAnalytics->ini();
    for (size_t i = 0; i < kavor.loadingArr.size(); ++i) {
        auto step = kavor.loadingArr[i];
        if (step) step();
    }
    started_ = true;
}

namespace {

// Progress in percent of a trip: 12 is normal pace, 24 reaches 100 at half the trip.
std::optional<double> progress(const json& save, double time, double seconds)
{
    auto ftime = js::optNum(save, "ftime");
    if (!ftime) return std::nullopt;
    double speed = js::num(save, "party_speed", 1);
    double p = 100 * (1 - (*ftime - seconds) / time) * (1 + (speed - 12) / 12);
    return std::isfinite(p) ? std::optional<double>(p) : std::nullopt;
}

} // namespace

void Game::tick()
{
    // 1. Frame delta.
    double now = getTimer();
    double dtime = now - prevFrameTimer_;
    prevFrameTimer_ = now;

    // 2. Selling turns every frame; the tavern's only while it is shown.
    if (shopmc && shopmc->turn) shopmc->turn(0);
    if (rulesmc && rulesmc->turn) rulesmc->turn(0);
    if (mercsmc && mercsmc->turn && mercsmc->isVisible() && mercsmc->group()->parent() &&
        !mercsmc->group()->isRemoved())
        mercsmc->turn(0);

    // 3. Smooth seconds.
    double seconds = smoothSeconds();

    // 4. Quest rows, last to first.
    for (size_t i = bars.size(); i-- > 0;) {
        if (i >= bars.size() || !bars[i]) continue;
        QuestBar& bar = *bars[i];
        if (bar.quest >= quests.size()) continue;
        json* save = questSave(bar.quest);
        if (!save || !js::truthy(*save, "stime")) continue;
        if (!js::has(*save, "party_speed")) (*save)["party_speed"] = 1;
        json& quest = quests[bar.quest];
        if (auto time = js::optNum(quest, "time"))
            if (auto p = progress(*save, *time, seconds)) storeNum(quest, "p", *p);
        bar.refresh(dtime);
    }

    // 5. The arena's fight.
    if (mainGroup.arenaBar) mainGroup.arenaBar->refresh(dtime);

    // 6. Live expeditions whose rows exist.
    for (size_t i = 0;; ++i) {
        json* outlands = js::list(login, "outlands");
        if (!outlands || i >= outlands->size()) break;
        json& rec = (*outlands)[i];
        if (!rec.is_object() || js::flag(rec, "dead")) continue;
        if (!js::get(rec, "id")) continue;
        auto row = expeditionRows.find(outlandRowKey(rec));
        if (row == expeditionRows.end() || !row->second) continue;
        if (auto time = js::optNum(rec, "time"))
            if (auto p = progress(rec, *time, seconds)) storeNum(rec, "p", *p);
        row->second->refresh(dtime);
    }

    // 7. Crafting on the smooth clock.
    if (craftersmc && craftersmc->turn) craftersmc->turn(seconds);

    // 8. More windows open than columns: the oldest closes.
    autoCloseWindows();
    // 9. Columns.
    placeWindows();
    // 10. Scroll lists back into range.
    clampScrolls();
    // 11. Healing.
    heal();
    // 12. Per-frame work of rows.
    turnButtons();
    // 13. Hourly cloud save.
    cloudAutosave();
    // 14. The top bar, once however often it was marked.
    if (facemc.marked()) facemc.__refresh();
    // 15. The guild.
    if (guildmc && guildmc->turn) guildmc->turn(seconds);
    // 16. The requested save.
    _saveGame();
}

void Game::autoCloseWindows()
{
    if (columns) columns->autoCloseWindows();
}

void Game::placeWindows()
{
    if (columns) columns->placeWindows();
}

void Game::clampScrolls()
{
    if (columns) columns->clampScrolls();
}

void Game::turnButtons()
{
    // By index: a turn may register buttons (or a rebuild drop them) while the list is walked.
    for (size_t i = 0; i < buttons.size(); ++i) {
        BtnPtr b = buttons[i];
        if (b && b->turn && b->alive()) b->turn();
    }
}

void Game::heal()
{
    double now = getSeconds();
    // A clock that gives no finite time heals nothing and stamps nothing.
    if (!std::isfinite(now)) return;
    auto regen = js::optNum(login, "regen");
    if (!regen) {
        storeNum(login, "regen", now);
        return;
    }
    double d = now - *regen;
    if (d <= 5) return;
    bool healed = false;
    if (json* rooster = js::list(login, "rooster")) {
        for (auto& hero : *rooster) {
            std::string act = js::text(hero, "act");
            if (act == "quest" || act == "done") continue;
            auto hp = js::optNum(hero, "hp");
            auto hpmax = js::optNum(hero, "hpmax");
            if (!hp || !hpmax || *hp >= *hpmax) continue;
            storeNum(hero, "hp", *hp + d / 4);
            healed = true;
        }
    }
    if (healed && roosmc && roosmc->refresh) roosmc->refresh();
    storeNum(login, "regen", now);
}

void Game::cloudAutosave()
{
    if (!js::truthy(kavor.settings, "cloudautosave")) return;
    double t = getTimer();
    if (!mainGroup.autosavecloudtime) mainGroup.autosavecloudtime = t;
    if (t - *mainGroup.autosavecloudtime > 3600000) {
        mainGroup.autosavecloudtime = t;
        mainCloud->saveCloud();
    }
}

void Game::_saveGame()
{
    saveRecord_._saveGame();
    settings_.retryPending();
}

} // namespace kv
