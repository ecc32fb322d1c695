#pragma once
// One Game owns everything of one running game: the platform services, the save record `login`,
// the game table `kavor`, the catalogues, `mainGroup`, `links`, `screens`, every window object and
// every module. Nothing of it is process-wide: two Games in one process do not see each other.
#include "core/BuildSwitches.h"
#include "core/Catalogues.h"
#include "core/Economy.h"
#include "core/Kavor.h"
#include "core/Layout.h"
#include "core/MainGroup.h"
#include "core/Neighbours.h"
#include "core/SaveRecord.h"
#include "core/ServerTime.h"
#include "core/TopBar.h"
#include "core/mainSettings.h"
#include "core/ostrelDraw.h"
#include "core/mainRows.h"
#include "core/mainFace.h"
#include "platform/Runtime.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "platform/input/InputEvents.h"
#include "platform/input/InputQueue.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/net/Http.h"
#include "platform/system/Random.h"
#include "platform/system/System.h"
#include "platform/time/Clock.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/modalBox.h"
#include "toolkit/ostrelHints.h"
#include "toolkit/ostrelLoading.h"
#include "toolkit/ostrelMsgs.h"
#include "toolkit/ostrelShaderMulti.h"
#include "toolkit/ostrelSounds.h"
#include "toolkit/ostrelText.h"
#include "toolkit/scrWnd.h"
#include "toolkit/scrShortcuts.h"
#include "core/mainColumns.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class MainEquip;
class QuendalArt;
class MainHire;
class ScrBarrack;
class ScrDress;
class ScrMercs;
class ScrHeroPicker;
class ScrCrafters;
class ScrAddCrafters;
class ScrOrderItem;
class ScrInventory;
class ScrItemPicker;
class ScrItemsHelp;
class ScrShop;
class ScrPrestige;
class ScrCastle;
class ScrBank;
class ScrArena;
class ScrSlaves;
class ScrAltar;
class ScrQuests;
class ScrOutlandWnd;
class ScrOptions;
class OstrelBugtracker;
class GuildScores;
class ScrRateme;
class ScrTopAds;
namespace battle {
class BattleLogs;
}

// Addresses of the outside services. Read from "data/services.json" in the resource folder and
// overridable by the options; an empty address means the service is not reached at all.
struct ServiceAddresses {
    std::string webServer;            // hosts the server-date script
    std::string cloudSaveServer;
    std::string errorReportsDatabase; // the three database roots
    std::string arenaDatabase;
    std::string guildDatabase;
    std::string storePage;
    std::string appStorePage;     // the game's page in Apple's app store
    std::string desktopStorePage; // the desktop store's page of the maker's games
    std::string forumPage;
    std::string chatPage;
    std::string developerMail;
    std::string gameName;             // the game's key for analytics and error reports

    // Sets a value by its key in the file ("webServer"...); false for a key it does not know.
    bool set(const std::string& key, const std::string& value);
    static const std::vector<std::string>& keys();
};

struct GameOptions {
    // Empty: the XDG data folder ($XDG_DATA_HOME or ~/.local/share, then "kavor-vensik").
    std::filesystem::path documentsDir;
    // Searched in order for catalogues, texts and art.
    std::vector<std::filesystem::path> resourceDirs;
    std::string target = "linux";
    std::string store;                // desktop store service of the build; empty: none
    std::optional<uint64_t> seed;     // none: a seed from the system
    std::shared_ptr<Clock> clock;     // none: the system clock
    bool headless = false;
    double width = 1280, height = 720;
    // Service addresses by key, over those of the resource folder's file.
    std::map<std::string, std::string> services;
    // Where console lines go; none: standard output.
    std::function<void(const std::string&)> console;
    // Language code of the locale preference ("de"); empty: the system's.
    std::string locale;
};

class Game {
public:
    // Throws std::invalid_argument for a target name the game does not know, and when there is
    // no documents folder (none given and none in the environment).
    explicit Game(GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Empty when neither XDG_DATA_HOME nor HOME is set.
    static std::filesystem::path defaultDocumentsDir();

    // ---- Life cycle -------------------------------------------------------------------------
    // The start-up sequence, once. Ends by arming the launch, which runs startGame on a later
    // frame (100 ms on).
    void start();
    // One frame: input, network answers, timers, transitions, frame listeners (the tick), drawing.
    void frame();
    // Registers the frame tick, restores running quests, runs `loadingArr`. Run by the launch.
    void startGame();
    bool started() const { return started_; }
    // The frame tick (normally run by the frame listener that startGame registers).
    void tick();
    // Start, suspend, resume, exit: re-anchors the smooth clock (once the listener is registered).
    void systemEvent(SystemEventType type);
    // Modules that listen to the system events; they hear every one, from the moment they listen.
    std::vector<std::function<void(SystemEventType)>> systemEventListeners;
    // Input events queued here reach the game in the next frame's input step.
    InputQueue& input() { return input_; }
    // Listeners for the input events the core does not handle itself (pointer, keys, wheel).
    std::vector<std::function<void(const InputEvent&)>> inputListeners;
    // Unhandled run-time errors caught at the frame's boundaries (input events, network answers,
    // timers, the tick), with a trace of where they were caught; the error reporter listens here.
    std::function<void(const std::string& message, const std::string& stack)> errorListener;
    // The names of the start-up steps in the order they ran (developer tooling and tests).
    const std::vector<std::string>& startupTrace() const { return startupTrace_; }

    // ---- Services -----------------------------------------------------------------------------
    Clock& clock() { return *clock_; }
    // The clock when it is a manual one (tests and headless runs), else nullptr.
    ManualClock* manualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }
    Random& random() { return random_; }
    Files& files() { return files_; }
    Http& http() { return *http_; }
    Runtime& runtime() { return *runtime_; }
    const ServiceAddresses& addresses() const { return addresses_; }
    const GameOptions& options() const { return options_; }
    const std::filesystem::path& documentsDir() const { return files_.documentsDir(); }
    // The operating system: opening web addresses, the locale's language, safe-area insets and
    // the window's full-screen switch.
    System& system() { return system_; }
    const System& system() const { return system_; }
    // The native window's full-screen switch (desktop builds), kept by system(); true when the
    // switch took effect.
    void setFullScreenSwitch(std::function<bool(bool)> fn) { system_.setFullScreenSwitch(std::move(fn)); }
    bool setFullScreen(bool on) { return system_.setFullScreen(on); }
    void print(const std::string& line) const;

    // Wall-clock seconds, whole: the time base of everything saved.
    double getSeconds() const;
    // Milliseconds since the game was made: animation and frame deltas.
    double getTimer() const { return clock_->getTimer(); }
    // The wall clock with a fractional part that grows between whole seconds.
    double smoothSeconds() const;

    // ---- Values set at start-up ---------------------------------------------------------------
    BuildSwitches build;
    Layout layout;
    std::string fontMain = "Pixel Digivolve Cyrillic";
    std::string fontNumbers; // empty: the platform's default font

    // ---- Texts and pictures (toolkit/ostrelLang.cpp, core/ostrelDraw.cpp) ----------------------
    // The one font table every text of this game uses.
    const std::shared_ptr<FontTable>& fontTable() const { return fonts_; }
    ImageStore& images() { return images_; }
    // A text in the current language's main font (font: another logical font).
    std::shared_ptr<Text> makeText(const std::string& text, double size, double wrapWidth = 0,
                                   TextAlign align = TextAlign::Left, const std::string& font = "");
    // The display helpers `ostrel` (frames, banners, looks, outlines, bars).
    Ostrel ostrel{*this};
    // The list-row builders and the stat grid (core/mainRows.cpp).
    MainRows rows{*this};
    // The top bar's boxes, the bottom menu, the effects layer, badges, background
    // (core/mainFace.cpp).
    MainFace face{*this};
    // The language object, made at start-up step 10.
    std::unique_ptr<Language> language;
    // The key's text in the current language, else in English, else the key itself (the key
    // itself before a language is set).
    std::string get_txt(const std::string& key) const;
    // The current language's text only (en: English as fall-back); nothing when missing.
    std::optional<std::string> get_txt_force(const std::string& key, bool en = false) const;
    // Display name of a tag: get_txt of get_name_id, underscores shown as spaces.
    std::string get_name(std::string_view name) const;
    std::string fpath = "image/unitsFaces/", ipath = "image/arts/", mpath = "image/materials/";
    static constexpr int player_gid = 1, enemy_gid = 2;

    // ---- Records --------------------------------------------------------------------------------
    json login = json::object();
    Kavor kavor;
    UnitsData unitsData;
    ItemsData itemsData;
    HeroLists heroes;
    QualityLib qualityLib;
    // The quest catalogue in quest order; quest i's save record is list position i + 1 of
    // `quests` of `login`. `p` (progress percent) is written by the tick and never saved.
    std::vector<json> quests;
    // Index in `quests` of the quest with that tag.
    std::optional<size_t> getQuestByTag(const std::string& tag) const;
    // The save record of quest i of `quests` (nullptr while it has none).
    json* questSave(size_t i) { return SaveRecord::questSave(login, static_cast<int>(i) + 1); }
    // The battle logs of this run, never saved (battles/questsModule.h).
    std::unique_ptr<battle::BattleLogs> battleLogs;
    // Length in ms of an art set's action (its frame count times its frame time), 0 for a
    // sequence the art lacks; empty until the art is read.
    std::function<double(const std::string& artId, const std::string& action)> sequenceLength;

    // ---- Display and windows ------------------------------------------------------------------
    Stage& stage() { return *stage_; }
    MainGroup mainGroup;
    TopBar facemc;
    std::shared_ptr<Group> topmc, botmc, creditsmc, bankmc;
    // Named controls the tutorial highlights.
    std::map<std::string, std::weak_ptr<DisplayObject>> links;
    // Window objects in column order.
    std::vector<Wnd*> screens;
    // Makes a window in `mainGroup` and appends it to `screens`; it starts visible.
    template <class W = Wnd, class... Args>
    W* newWnd(const std::string& name, Args&&... args)
    {
        auto w = std::make_unique<W>(*this, name, std::forward<Args>(args)...);
        W* raw = w.get();
        mainGroup.view->insert(raw->group());
        screens.push_back(raw);
        windows_.push_back(std::move(w));
        return raw;
    }
    // Moves wnd right behind after in `screens`, or to the front.
    void putScene(Wnd* wnd, Wnd* after);
    void putSceneFirst(Wnd* wnd);
    Wnd* findWnd(const std::string& name) const;

    // ---- Buttons, pointer layer, columns ------------------------------------------------------
    // Every registered button in registration order (iniBtn appends; the pointer layer prunes).
    std::vector<BtnPtr> buttons;
    // Every scroll list of every window (addScrollableGroup appends); never shrinks.
    std::vector<std::shared_ptr<ScrollList>> scrollingList;
    // The pointer layer on `mainGroup` (start-up step 8).
    std::unique_ptr<InjectScrGUI> injectScrGUI;
    // Layout pass, placement, scrolling, right click, escape, controller (start-up step 8).
    std::unique_ptr<MainColumns> columns;
    // The hint bar's operations; the pointer layer uses the owner "map". Do nothing until set.
    std::function<void(const std::string& text, const std::string& owner)> addHint;
    std::function<void(const std::string& owner)> removeHint;
    // `refresh` of the bottom menu (run by on/off of windows when set).
    std::function<void()> refreshBotmc;
    // The shortcut table's look-up for a window: its building tag and parent window, if any.
    struct WndShortcut {
        std::string tag;
        Wnd* parent = nullptr;
    };
    std::function<std::optional<WndShortcut>(const Wnd&)> getWndShortcutObjByWnd;

    // The shared windows, in the order they are made.
    Wnd *mercsmc = nullptr, *confirmationmc = nullptr, *roosmc = nullptr, *dressmc = nullptr,
        *equipmc = nullptr, *questsmc = nullptr, *outlandmc = nullptr, *questend = nullptr,
        *craftersmc = nullptr, *addcraftersmc = nullptr, *ordermc = nullptr, *invmc = nullptr,
        *shopmc = nullptr, *rulesmc = nullptr;
    // Windows the screen modules make.
    Wnd *shortcutsmc = nullptr, *castlemc = nullptr, *prestigemc = nullptr, *helpitems = nullptr,
        *goalsmc = nullptr, *arenamc = nullptr, *slavesmc = nullptr, *heropickermc = nullptr,
        *altarmc = nullptr, *guildmc = nullptr, *avatarmc = nullptr, *custommc = nullptr,
        *itempickermc = nullptr;

    // The barrack (its refresh is the heroes' pass), the tavern, hiring with the confirmation
    // window, and the hero picker (town/scrBarrack.h, town/scrMercs.h, core/mainHire.h,
    // town/scrHeroPicker.h).
    std::unique_ptr<ScrBarrack> scrBarrack;
    std::unique_ptr<ScrMercs> scrMercs;
    std::unique_ptr<MainHire> hiring;
    std::unique_ptr<ScrHeroPicker> heroPicker;
    // The hero sheet and the equip window (town/scrDress.h, core/mainEquip.h).
    std::unique_ptr<ScrDress> scrDress;
    std::unique_ptr<MainEquip> equip;
    // The crafting modules: workshop, hiring and goals, orders, inventory, item picker, glossary.
    std::unique_ptr<ScrCrafters> scrCrafters;
    std::unique_ptr<ScrAddCrafters> scrAddCrafters;
    std::unique_ptr<ScrOrderItem> scrOrderItem;
    std::unique_ptr<ScrInventory> scrInventory;
    std::unique_ptr<ScrItemPicker> scrItemPicker;
    std::unique_ptr<ScrItemsHelp> scrItemsHelp;
    // The shop and the automatic selling rules.
    std::unique_ptr<ScrShop> scrShop;
    // The prestige window and its reset.
    std::unique_ptr<ScrPrestige> scrPrestige;
    // The castle and its training halls.
    std::unique_ptr<ScrCastle> scrCastle;

    // Quest rows, in quest order; expedition rows by "outland" + record id (held by the quests
    // window in the game's terms).
    std::vector<std::unique_ptr<QuestBar>> bars;
    std::map<std::string, std::unique_ptr<ExpeditionRow>> expeditionRows;

    // ---- Neighbouring services (empty until their modules land) ------------------------------
    ItemAchievement& itemAchievement() { return *_itemAchievement; }
    std::unique_ptr<ItemAchievement> _itemAchievement;
    std::unique_ptr<OstrelAnalytics> ostrelAnalytics;
    std::unique_ptr<AdsObj> adsObj;
    std::unique_ptr<MainCloud> mainCloud;
    std::unique_ptr<Tutorials> tutorials;
    // The art catalogue every unit actor draws from (start-up step "game_art").
    std::unique_ptr<QuendalArt> game_art;
    // Error reports (online/ostrelBugtracker.h), loaded at start-up step 13.
    std::unique_ptr<OstrelBugtracker> ostrelBugtracker;
    // The guild leaderboard's score uploads and member list (online/guildScores.h).
    std::unique_ptr<GuildScores> guildScores;
    // The rate-me window (start-up step 19).
    std::unique_ptr<ScrRateme> scrRateme;
    // The top ads bar's module (phone builds; the bar itself only with `options_adsbar`).
    std::unique_ptr<ScrTopAds> scrTopAds;

    // ---- Toolkit overlays and services (toolkit/ostrelMsgs, ostrelSounds, ostrelText, ----------
    // ---- ostrelLoading, ostrelHints, modalBox) ---------------------------------------------------
    // Toasts (start-up step 7). show_msg puts the stack above everything and adds a toast.
    std::unique_ptr<OstrelMsgs> ostrelMsgs;
    void show_msg(const std::string& text);
    // Sound effects over the audio back end (step 8); silent in headless runs.
    std::unique_ptr<Audio> audio;
    std::unique_ptr<OstrelSounds> ostrelSoundsIns;
    void sound_play(const std::string& name);
    // Named custom fill effects; the hair tint "filter.custom.ostrelMulti" is registered at step 9.
    FillEffects fillEffects;
    // Paragraph text with colour markup (step 10).
    std::unique_ptr<OstrelText> ostrelText;
    // The loading box, the hint bar and the modal box `showSquareWnd` (step 11).
    std::unique_ptr<OstrelLoading> ostrelLoading;
    void show_loading(double ttl = 13000, double appeartime = 500);
    void hide_loading(std::function<void()> action = nullptr);
    std::unique_ptr<OstrelHints> ostrelHints;
    std::unique_ptr<ModalBox> modalBox;
    // The shortcut table and the shortcuts window (start-up step 19).
    std::unique_ptr<ScrShortcuts> shortcuts;
    // The bank overlay, the altar and the options window (start-up step 19).
    std::unique_ptr<ScrBank> scrBank;
    // The arena and the slave market (start-up step 19).
    std::unique_ptr<ScrArena> scrArena;
    std::unique_ptr<ScrSlaves> scrSlaves;
    std::unique_ptr<ScrAltar> scrAltar;
    // The quests window and the quest-end window (battles/scrQuests.h).
    std::unique_ptr<ScrQuests> scrQuests;
    // The outland window (battles/scrOutlandWnd.h), made as the outland module loads.
    std::unique_ptr<ScrOutlandWnd> scrOutland;
    std::unique_ptr<ScrOptions> scrOptions;

    // ---- Saving -------------------------------------------------------------------------------
    // Requests a save; the tick writes it at the end of the frame. The source is ignored.
    void saveGame(const std::string& source = "") { saveRecord_.saveGame(); }
    // Writes a requested save (and a pending settings write); the tick's last step.
    void _saveGame();
    SaveRecord& saveRecord() { return saveRecord_; }
    mainSettings& settingsStore() { return settings_; }
    ServerTime& serverTime() { return serverTime_; }

    // ---- Economy primitives -------------------------------------------------------------------
    Economy& economy() { return economy_; }
    void addMat(const std::string& id, double n = 1) { economy_.addMat(id, n); }
    bool removeMat(const std::string& id, double n = 1) { return economy_.removeMat(id, n); }
    void setMat(const std::string& id, double n = 1) { economy_.setMat(id, n); }
    double getMat(const std::string& id) const { return economy_.getMat(id); }
    bool checkMat(const std::string& id, double n) { return economy_.checkMat(id, n); }
    void addMoney(double n) { economy_.addMoney(n); }
    bool removeMoney(double n) { return economy_.removeMoney(n); }
    void addItem(int id, double count = 1, std::optional<double> quality = std::nullopt,
                 std::optional<double> value = std::nullopt, json* crafter = nullptr)
    {
        economy_.addItem(id, count, quality, value, crafter);
    }
    void addItemObj(const json& item) { economy_.addItemObj(item); }
    void removeItem(const json& item) { economy_.removeItem(item); }
    bool removeItems(int id, double count) { return economy_.removeItems(id, count); }
    int countItems(int id) const { return economy_.countItems(id); }
    bool checkItems(int id, double count) const { return economy_.checkItems(id, count); }
    bool checkPrice(const json& price) { return economy_.checkPrice(price); }

    // ---- Operations of later modules the core calls -------------------------------------------
    // The layout pass (column manager); registered for resize events.
    void resizeHandler();

private:
    void trace(const char* step) { startupTrace_.emplace_back(step); }
    void loadModule(const char* name) { trace(name); }
    void onInput(const InputEvent& e);
    Wnd* moduleWnd(const char* name);

    // Start-up steps, in their order (GameStartup.cpp).
    void hideStatusBar();
    void load_mainExtra();
    void load_mainSettings();
    void setBuildValues();
    void setProvisionalLayout();
    void createMainGroup();
    void createToastsAndButtons();
    void createSoundsAndPointer();
    void createTintAndTopBar();
    void createTextAndLanguage();
    void createLoadingHintsAchievementsModal();
    void createGameArt();
    void createAnalyticsAndBugtracker();
    void defineWindowClass();
    void createSharedWindows();
    void buildCatalogues();
    void loadLogin();
    void definePricesEffectsBars();
    void loadScreenModules();
    void wireHeroHooks();
    void registerResizeHandler();
    void setInitialWindowStates();
    void defineTick();
    void registerSystemEvents();
    void iniAchievements();
    void repairHeroes();
    void registerControllerKeys();
    void fadeStartCover();
    void launch();
    void load_mainCloudAndAds();
    void soundEffectsOff();

    // Tick steps.
    void placeWindows();
    void autoCloseWindows();
    void heal();
    void cloudAutosave();
    void clampScrolls();
    void turnButtons();

    GameOptions options_;
    std::shared_ptr<Clock> clock_;
    Random random_;
    Files files_;
    ImageStore images_{files_};
    std::shared_ptr<FontTable> fonts_ = makeGameFonts();
    std::unique_ptr<Http> http_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<Runtime> runtime_;
    ServiceAddresses addresses_;
    System system_;

    Economy economy_;
    SaveRecord saveRecord_;
    mainSettings settings_;
    ServerTime serverTime_;

    InputQueue input_;
    std::vector<std::unique_ptr<Wnd>> windows_;
    std::vector<std::string> startupTrace_;
    bool startedUp_ = false;
    bool started_ = false;
    bool resizeRegistered_ = false;
    bool systemListener_ = false;
    double prevFrameTimer_ = 0;
    ListenerId tickListener_ = 0;
    ListenerId browserBuildListener_ = 0;
};

} // namespace kv
