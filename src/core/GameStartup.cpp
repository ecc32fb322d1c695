// The start-up sequence: one pass, top to bottom, in a fixed order; every later module fills in
// its own step here and the order never changes. Steps whose modules have not arrived yet are
// present and do nothing beyond what the steps after them rely on (their windows exist, hidden).
#include "core/Game.h"
#include "battles/quendalArt.h"

#include "battles/questsModule.h"
#include "battles/scrOutland.h"

#include "core/mainExtra.h"
#include "core/mainEquip.h"
#include "online/guildScores.h"
#include "online/mainCloud.h"
#include "core/mainHire.h"
#include "online/Firebase.h"
#include "online/ostrelBugtracker.h"
#include "online/ostrelAchievements.h"
#include "online/ostrelAds.h"
#include "online/ostrelAnalytics.h"
#include "online/scrRateme.h"
#include "online/scrTopAds.h"
#include "toolkit/scrShortcuts.h"
#include "town/scrBarrack.h"
#include "town/scrDress.h"
#include "town/scrHeroPicker.h"
#include "town/scrMercs.h"
#include "toolkit/scrOptions.h"
#include "toolkit/scrTutorial.h"
#include "town/scrAltar.h"
#include "battles/scrQuests.h"
#include "town/scrBank.h"
#include "platform/display/Shapes.h"
#include "platform/system/System.h"
#include "platform/time/Easing.h"
#include "town/scrAddCrafters.h"
#include "town/scrCrafters.h"
#include "town/scrInventory.h"
#include "town/scrOrderItem.h"
#include "online/scrArena.h"
#include "online/scrSlaves.h"
#include "town/scrCastle.h"
#include "town/scrPrestige.h"
#include "town/scrShop.h"

namespace kv {

// Runs on the caller's thread and returns before play begins: launch() only schedules startGame(),
// so the cloud, advert and sound steps listed after it are finished by the time the game starts. A
// step may use whatever an earlier step created, often without a null check, so moving one up
// means checking every pointer it reads.
void Game::start()
{
    // The flag goes up before the first step, so a repeated call returns at once, even one made
    // from inside a step. A second pass would replace managers and windows that hooks and
    // listeners already use.
    if (startedUp_) return;
    startedUp_ = true;
    // Started ahead of everything else so that the decoding overlaps the steps below; the
    // background object itself is only made near the end of loadScreenModules().
    face.prefetchBackground();             // decoded meanwhile, on a worker thread
    hideStatusBar();                       // 1
    load_mainExtra();                      // 2
    load_mainSettings();                   // 3
    setBuildValues();                      // 4
    setProvisionalLayout();                // 5
    createMainGroup();                     // 6
    createToastsAndButtons();              // 7
    createSoundsAndPointer();              // 8
    createTintAndTopBar();                 // 9
    createTextAndLanguage();               // 10
    createLoadingHintsAchievementsModal(); // 11
    createGameArt();                       // 12
    createAnalyticsAndBugtracker();        // 13
    defineWindowClass();                   // 14
    createSharedWindows();                 // 15
    buildCatalogues();                     // 16
    loadLogin();                           // 17
    definePricesEffectsBars();             // 18
    loadScreenModules();                   // 19
    registerResizeHandler();               // 20
    setInitialWindowStates();              // 21
    defineTick();                          // 22
    registerSystemEvents();                // 23
    iniAchievements();                     // 24
    repairHeroes();                        // 25
    registerControllerKeys();              // 26
    trace("refreshServerTime");            // 27
    kavor.refreshServerTime();
    trace("startGame defined");            // 28
    fadeStartCover();                      // 29
    launch();                              // 30
    load_mainCloudAndAds();                // 31
    soundEffectsOff();                     // 32
}

void Game::hideStatusBar()
{
    // Desktop windows have no status bar to hide.
    trace("hideStatusBar");
}

void Game::load_mainExtra()
{
    trace("mainExtra");
    layout.setContentSize(stage_->contentWidth(), stage_->contentHeight());
    // Modules append their own steps to this list while they load, so it has to be emptied before
    // any of them runs. Clearing it later would drop steps that startGame is meant to execute.
    kavor.loadingArr.clear();
}

void Game::load_mainSettings()
{
    trace("mainSettings");
    settings_.load();
}

void Game::setBuildValues()
{
    trace("build switches");
    // Later steps branch on this copy: the language default, the altar, the mobile adverts, the
    // controller keys and the choice of launch path all read `build`, so it must be filled before
    // them.
    build = *BuildSwitches::forTarget(options_.target, options_.store);
    fontMain = "Pixel Digivolve Cyrillic";
    fpath = "image/unitsFaces/";
    ipath = "image/arts/";
    mpath = "image/materials/";
}

void Game::setProvisionalLayout()
{
    trace("provisional layout");
    layout.setProvisional();
}

void Game::createMainGroup()
{
    trace("mainGroup");
    stage_->root()->insert(mainGroup.view);
    links.clear();
    // Sized from the provisional layout of the step before, which is why that step cannot move
    // below this one. mainGroup.startCover keeps a reference for fadeStartCover(), which fades the
    // rectangle and then lets go of it.
    auto cover = Rect::make(layout.W, layout.H);
    cover->setFillColor(0, 0, 0, 1);
    cover->setPosition(layout.W / 2, layout.H / 2);
    cover->name = "startCover";
    mainGroup.startCover = cover;
    // Beside mainGroup rather than in it: everything made later goes into mainGroup, and the
    // cover must stay in front of all of it until it has faded.
    stage_->root()->insert(cover);
}

void Game::createToastsAndButtons()
{
    trace("toasts, bottom menu group, button list");
    ostrelMsgs = std::make_unique<OstrelMsgs>(*this);
    botmc = Group::make();
    botmc->name = "botmc";
    mainGroup.view->insert(botmc);
    mainGroup.joystick = false;
    mainGroup.jtype = "xbox";
    // Emptied before the next step hands the same list to injectScrGUI->inject().
    buttons.clear();
}

void Game::createSoundsAndPointer()
{
    trace("sounds, pointer layer, column manager");
    audio = Audio::create(files_, options_.headless, [this](const std::string& s) { print(s); });
    // Takes *audio, so the audio object has to exist first. Printing and the clock are passed as
    // callbacks into the game.
    ostrelSoundsIns = std::make_unique<OstrelSounds>(*audio, files_, random_,
                                                     [this](const std::string& s) { print(s); },
                                                     [this] { return getSeconds(); });
    // Pointer layer first: it sees every touch before the list scrolling does.
    injectScrGUI = std::make_unique<InjectScrGUI>(*this);
    injectScrGUI->inject(mainGroup.view, buttons);
    columns = std::make_unique<MainColumns>(*this);
    scrollingList.clear();
    // One listener fans each event out to both receivers, with injectScrGUI ahead of columns.
    // Mouse events reach injectScrGUI on desktop builds only, but reach columns on every build.
    // Keys go to injectScrGUI alone here; columns gets them from a second listener added by
    // registerControllerKeys().
    inputListeners.push_back([this](const InputEvent& e) {
        if (auto* t = std::get_if<TouchEvent>(&e)) {
            injectScrGUI->touch(*t);
            columns->touch(*t);
        } else if (auto* m = std::get_if<MouseEvent>(&e)) {
            if (build.options_desctop) injectScrGUI->mouse(*m);
            columns->mouse(*m);
        } else if (auto* k = std::get_if<KeyEvent>(&e)) {
            injectScrGUI->key(*k);
        }
    });
}

void Game::createTintAndTopBar()
{
    trace("tint effect, top bar");
    fillEffects.registerEffect(ostrelShaderMulti());
    // The top bar's group enters mainGroup.view before the windows exist, so windows inserted
    // later would lie over it; createSharedWindows() therefore brings it to the front again.
    mainGroup.view->insert(facemc.group);
    topmc = Group::make();
    topmc->name = "topmc";
    facemc.group->insert(topmc);
}

void Game::createTextAndLanguage()
{
    trace("paragraph text, xml, language");
    // The font is passed as a function, not as a string, so OstrelText can read the current value
    // of fontMain whenever it asks rather than being tied to the one set at this moment.
    ostrelText = std::make_unique<OstrelText>(fonts_, [this] { return fontMain; }, ostrel.scaleGraphics);
    ostrelText->outliner = [this](const std::shared_ptr<Text>& t) { ostrel.addOutline(t); };
    language = std::make_unique<Language>(*this);
    language->setDefLangFiles(fontMain, fontNumbers);
    language->addGameLanguages();
    if (build.options_web) language->setLanguage("en");
    // An explicit locale option wins over the system's. With options_.locale "de" the call
    // receives "de" whatever the device says; with an empty option it receives
    // system_.localeLanguage(). On web builds "en" has already been set by then.
    language->loadSettings(options_.locale.empty() ? system_.localeLanguage() : options_.locale);
}

void Game::createLoadingHintsAchievementsModal()
{
    trace("loading box, hints, achievements, modal box");
    ostrelLoading = std::make_unique<OstrelLoading>(*this);
    ostrelHints = std::make_unique<OstrelHints>(*this);
    addHint = [this](const std::string& text, const std::string& owner) { ostrelHints->addHint(text, owner); };
    removeHint = [this](const std::string& owner) { ostrelHints->removeHint(owner); };
    // The hint hooks are attached here because columns and language were made in earlier steps,
    // before ostrelHints existed. Each lambda looks ostrelHints up through the game when it is
    // called.
    columns->redrawHints = [this] { ostrelHints->updateHints(); };
    language->dropHint = [this] { ostrelHints->updateHints(); };
    // mainAchievements: the achievement service with the catalogue and its rules.
    _itemAchievement = loadMainAchievements(*this);
    modalBox = std::make_unique<ModalBox>(*this);
}

void Game::createGameArt()
{
    trace("game_art");
    game_art = std::make_unique<QuendalArt>(*this);
    game_art->loadDeltas();
    game_art->loadPerks();
    game_art->loadWessop();
    game_art->loadDecor();
    // The battle takes its action lengths from the same descriptors the actors play.
    sequenceLength = [this](const std::string& artId, const std::string& action) {
        // Goes through game_art on each call and answers 0.0 while there is none, so callers need
        // no check of their own.
        return game_art ? game_art->descriptors().sequenceLength(artId, action) : 0.0;
    };
}

void Game::createAnalyticsAndBugtracker()
{
    trace("analytics, error reporter");
    ostrelBugtracker = std::make_unique<OstrelBugtracker>(*this);
    ostrelBugtracker->load();
    ostrelAnalytics = makeOstrelAnalytics(*this);
}

void Game::defineWindowClass()
{
    // Only traces, which keeps the step's place in the sequence; the windows themselves come from
    // newWnd() in the next step.
    trace("window class");
}

void Game::createSharedWindows()
{
    trace("shared windows");
    // These windows are made before any screen module loads, because the modules and the hiding
    // calls between them use the pointers straight away. creditsmc and bankmc are plain groups,
    // not Wnd objects, so window calls such as off() do not apply to them.
    mercsmc = newWnd("mercsmc");
    confirmationmc = newWnd("confirmationmc");
    roosmc = newWnd("roosmc");
    dressmc = newWnd("dressmc");
    equipmc = newWnd("equipmc");
    questsmc = newWnd("questsmc");
    outlandmc = newWnd("outlandmc");
    questend = newWnd("questend");
    craftersmc = newWnd("craftersmc");
    addcraftersmc = newWnd("addcraftersmc");
    ordermc = newWnd("ordermc");
    invmc = newWnd("invmc");
    shopmc = newWnd("shopmc");
    rulesmc = newWnd("rulesmc");
    creditsmc = Group::make();
    creditsmc->name = "creditsmc";
    mainGroup.view->insert(creditsmc);
    bankmc = Group::make();
    bankmc->name = "bankmc";
    mainGroup.view->insert(bankmc);
    // Every insert above landed in front of the top bar, so it is raised once they are done.
    facemc.group->toFront();
}

void Game::buildCatalogues()
{
    trace("catalogues");
    auto printer = [this](const std::string& s) { print(s); };
    // The order follows the data: itemsData.load() needs the materials, and the crafters list is
    // built from the loaded items. A missing units or items file is reported and its load skipped,
    // and start-up carries on without that data.
    kavor.matsData = buildMatsData();
    if (auto text = loadFile(files_, "stuff/kavor_vensik_units.json", Folder::Resources))
        unitsData.load(*text, printer);
    else
        print("stuff/kavor_vensik_units.json is missing");
    if (auto text = loadFile(files_, "stuff/kavor_vensik_items.json", Folder::Resources))
        itemsData.load(*text, kavor.matsData, printer);
    else
        print("stuff/kavor_vensik_items.json is missing");
    kavor.craftersList = buildCraftersList(itemsData);
    heroes = buildHeroes();
    loadQuestCatalogue(*this);
}

void Game::loadLogin()
{
    trace("login");
    // Has to come before setInitialWindowStates(), which asks saveRecord_.found() to decide
    // whether the quests window is shown.
    saveRecord_.load();
}

void Game::definePricesEffectsBars()
{
    trace("checkPrice, effects layer, bars");
    face.createEffectsLayer();
    bars.clear();
}

Wnd* Game::moduleWnd(const char* name)
{
    // A module's own window, hidden by the module as it loads.
    Wnd* w = newWnd(name);
    w->setVisible(false);
    return w;
}

void Game::loadScreenModules()
{
    // For most screens the window pointer is stored on the game first and the screen object is
    // constructed after it, so the constructor can already reach its window. The altar, shortcuts
    // and options work the other way round: the object is made first and the game takes the
    // pointer from its wnd(). Keep whichever order a module uses when moving it.
    trace("screen modules");
    // 1. Quests and the town's first screens.
    loadModule("scrQuests");
    questsmc->setVisible(false);
    linkQuestSaves(*this);
    loadModule("scrQuestEnd");
    questend->setVisible(false);
    scrQuests = std::make_unique<ScrQuests>(*this);
    loadModule("scrOutland");
    attachOutland(*this);
    outlandmc->setVisible(false);
    loadModule("scrCastle");
    castlemc = moduleWnd("castlemc");
    scrCastle = std::make_unique<ScrCastle>(*this);
    loadModule("scrPrestige");
    prestigemc = moduleWnd("prestigemc");
    scrPrestige = std::make_unique<ScrPrestige>(*this);
    loadModule("scrItemsHelp");
    helpitems = moduleWnd("helpitems");
    scrItemsHelp = std::make_unique<ScrItemsHelp>(*this);
    loadModule("scrCrafters");
    addcraftersmc->setVisible(false);
    goalsmc = moduleWnd("goalsmc");
    scrCrafters = std::make_unique<ScrCrafters>(*this);
    scrAddCrafters = std::make_unique<ScrAddCrafters>(*this);
    // 2. The top bar's refresh and rebuild.
    loadModule("top bar");
    face.loadTopBar();
    // 3. Barrack, tavern, confirmation and hiring.
    loadModule("scrBarrack");
    scrBarrack = std::make_unique<ScrBarrack>(*this);
    loadModule("scrMercs");
    scrMercs = std::make_unique<ScrMercs>(*this);
    confirmationmc->off();
    loadModule("confirmation and hiring");
    hiring = std::make_unique<MainHire>(*this);
    // 4.
    loadModule("scrDress");
    scrDress = std::make_unique<ScrDress>(*this);
    // 5.
    loadModule("scrCredits");
    loadModule("scrBank");
    scrBank = std::make_unique<ScrBank>(*this);
    loadModule("scrArena");
    // One client for the arena and the slave market.
    if (!kavor.arenadb) kavor.arenadb = firebase(*this, addresses().arenaDatabase);
    arenamc = moduleWnd("arenamc");
    loadModule("scrSlaves");
    slavesmc = moduleWnd("slavesmc");
    loadModule("scrHeroPicker");
    heropickermc = moduleWnd("heropickermc");
    heroPicker = std::make_unique<ScrHeroPicker>(*this);
    scrArena = std::make_unique<ScrArena>(*this);
    scrSlaves = std::make_unique<ScrSlaves>(*this);
    // The hooks call heroPicker and hiring, and both have been made by this point.
    wireHeroHooks();
    loadModule("scrAltar");
    // With the switch off, neither scrAltar nor altarmc is assigned here, which is why
    // setInitialWindowStates() tests altarmc before hiding it.
    if (build.options_gamealtar_on) {
        scrAltar = std::make_unique<ScrAltar>(*this);
        altarmc = scrAltar->wnd();
    }
    loadModule("scrGuild");
    guildmc = moduleWnd("guildmc");
    avatarmc = moduleWnd("avatarmc");
    guildScores = std::make_unique<GuildScores>(*this);
    guildScores->load();
    loadModule("scrShortcuts");
    shortcuts = std::make_unique<ScrShortcuts>(*this);
    shortcutsmc = shortcuts->wnd();
    loadModule("scrCustom");
    scrOptions = std::make_unique<ScrOptions>(*this);
    custommc = scrOptions->wnd();
    loadModule("scrInventory");
    scrInventory = std::make_unique<ScrInventory>(*this);
    loadModule("scrItemPicker");
    itempickermc = moduleWnd("itempickermc");
    scrItemPicker = std::make_unique<ScrItemPicker>(*this);
    loadModule("scrOrderItem");
    scrOrderItem = std::make_unique<ScrOrderItem>(*this);
    // 6. Quality colours and the equip window.
    loadModule("qualityLib");
    qualityLib = QualityLib();
    loadModule("equip window");
    equip = std::make_unique<MainEquip>(*this);
    // 7. The bottom menu with its two fixed buttons.
    loadModule("bottom menu");
    face.loadBottomMenu();
    // 8.
    loadModule("scrShop");
    scrShop = std::make_unique<ScrShop>(*this);
    rulesmc->setVisible(false);
    loadModule("bottom-menu frame");
    face.resizeBotMenu();
    // The bottom menu's group was inserted back in step 7, so it lies behind the windows added to
    // the main group since; raising it puts it over them.
    botmc->toFront();
    // 9.
    loadModule("scrTutorial");
    tutorials = std::make_unique<ScrTutorial>(*this);
    columns->redrawTutorial = [this] { tutorials->redraw(); };
    // 10. Background.
    loadModule("background");
    face.createBackground();
    // 11.
    loadModule("scrRateme");
    scrRateme = std::make_unique<ScrRateme>(*this);
    // The options' rating row reaches the rating box through kavor.
    kavor.showRateMeWndEx = [this] {
        // Tested at the moment of the call, so mainGroup's function may be set or replaced later,
        // and a call made while it is empty does nothing.
        if (mainGroup.showRateMeWndEx) mainGroup.showRateMeWndEx();
    };
    if (build.options_mobile) {
        loadModule("scrTopAds");
        scrTopAds = std::make_unique<ScrTopAds>(*this);
    }
}

// The hero operations that modules outside the town reach through `kavor`, over the barrack's
// picker and the confirmation window. Records are found again in `rooster` before anything acts.
void Game::wireHeroHooks()
{
    // Finds the rooster's own record for a hero passed in from outside, trying identity before
    // equality. If two records are equal and the caller refers to the second, the address pass
    // returns the second, where comparing values alone would pick the first. A copy has a
    // different address and falls through to the value pass, which returns the first equal record.
    // A copy that no longer matches any record gives null, and the hooks below then do nothing.
    auto liveHero = [this](const json& hero) -> json* {
        json* rooster = js::list(login, "rooster");
        if (!rooster) return nullptr;
        for (auto& h : *rooster)
            if (&h == &hero) return &h;
        for (auto& h : *rooster)
            if (h == hero) return &h;
        return nullptr;
    };
    kavor.openHeroPicker = [this](std::function<void(const json&)> perform, std::vector<std::string> names) {
        PickerRules rules;
        for (const auto& n : names) rules.push_back(PickerRule::rule(n));
        // Set before on() opens the picker, so that a tap finds its action in place. The picker
        // hands over a mutable record, but the hook's callers see it as const.
        heroPicker->perform = [perform](json& hero) { perform(hero); };
        heroPicker->on(std::move(rules));
    };
    kavor.confirmationRefreshEx = [this, liveHero](const json& hero, const json& price, std::function<void()> onPay) {
        json* live = liveHero(hero);
        if (!live) return;
        MainHire::Options o;
        // Only the first entry of the price list counts. For example,
        // [{"attr":"gold","val":50},{"attr":"gems","val":2}] becomes a price of 50 in "gold" and
        // the second entry is ignored. An empty list, or one whose first entry is not an object,
        // leaves o.price at its default.
        if (price.is_array() && !price.empty() && price[0].is_object())
            o.price = MainHire::Options::Price{js::text(price[0], "attr"), js::num(price[0], "val")};
        o.callback = [onPay](json&) {
            if (onPay) onPay();
        };
        hiring->refreshEx(*live, std::move(o));
    };
    kavor.addExtraConfirmation = [this](const std::string& key) { hiring->addExtraConfirmation(key); };
    kavor.removeHeroFromRooster = [this, liveHero](const json& hero) {
        if (json* live = liveHero(hero)) hiring->removeHeroFromRooster(live);
    };
}

void Game::registerResizeHandler()
{
    trace("resizeHandler");
    // Lays nothing out; launch() calls resizeHandler() itself just before startGame().
    resizeRegistered_ = true;
}

void Game::setInitialWindowStates()
{
    trace("initial window states");
    // Must follow loadScreenModules(), since the quests window's visibility below depends on the
    // tutorials object made there. A new player has no save record, so saveRecord_.found() is
    // false and that window stays hidden.
    for (Wnd* w : {shopmc, equipmc, invmc, ordermc, craftersmc, mercsmc, dressmc}) w->off();
    roosmc->setVisible(false);
    // The quests window greets a returning player, unless a tutorial box is up; its content is
    // built by the launch's layout pass, so it gets no opening stamp.
    questsmc->setVisible(saveRecord_.found() && !tutorials->online());
    if (altarmc) altarmc->setVisible(false);
    if (roosmc->refresh) roosmc->refresh();
    facemc.refresh();
}

void Game::defineTick()
{
    trace("tick defined");
    injectScrGUI->actEscape = [this] { return columns->actEscape(); };
    // The clock marks are taken after the loading steps, so time measured from them leaves out
    // however long loading took.
    mainGroup.otime1000 = getTimer();
    mainGroup.otime1 = getSeconds();
    prevFrameTimer_ = getTimer();
}

void Game::registerSystemEvents()
{
    trace("system events");
    systemListener_ = true;
}

void Game::iniAchievements()
{
    trace("achievements ini");
    if (_itemAchievement->hasIni()) _itemAchievement->ini();
}

void Game::repairHeroes()
{
    trace("hero repair");
    // Puts heroes whose activity cannot carry on after a restart back to "rest": those marked
    // "done", whose quest loot is paid out here, and those marked "arena". Other activities are
    // left as saved.
    json* rooster = js::list(login, "rooster");
    if (!rooster) return;
    for (auto& hero : *rooster) {
        if (!hero.is_object()) continue;
        std::string act = js::text(hero, "act");
        if (act == "done") {
            hero["act"] = "rest";
            auto qi = getQuestByTag(js::text(hero, "quest"));
            json* save = qi ? questSave(*qi) : nullptr;
            if (save && js::has(*save, "loot")) {
                // The loot is copied out and erased from the quest's save before it is paid, so a
                // party is paid once. Say two heroes are "done" on one quest whose loot is
                // ["wood","wood"]: the first hero adds wood twice, one at a time, and the second
                // finds no loot and only goes to rest. Loot that is neither a list nor an object
                // is erased without payment, and entries that give no text are skipped.
                json loot = (*save)["loot"];
                save->erase("loot");
                if (loot.is_array() || loot.is_object())
                    for (const auto& id : loot)
                        if (auto t = js::asText(id)) addMat(*t, 1);
            }
        } else if (act == "arena") {
            // An arena fight is never resumed after a restart.
            hero["act"] = "rest";
        }
    }
}

void Game::registerControllerKeys()
{
    trace("controller keys");
    // A separate listener from the one made with the pointer layer, so on desktop a key event goes
    // both to injectScrGUI->key() and to this handler.
    if (build.options_desctop)
        inputListeners.push_back([this](const InputEvent& e) {
            if (auto* k = std::get_if<KeyEvent>(&e)) columns->controllerKey(*k);
        });
}

void Game::fadeStartCover()
{
    trace("start cover fade");
    auto cover = mainGroup.startCover;
    if (!cover) return;
    TransitionOptions o;
    o.time = 500;
    // Starts slowly, so the screen stays dark at first: halfway through, at 250 of 500, the
    // quadratic curve has covered 0.25 of the way and alpha is still 0.75.
    o.easing = easing::inQuad;
    // The callback holds the cover weakly, so it does not keep the object alive by itself. If the
    // cover has already gone, only the stored reference is reset.
    o.onComplete = [this, weak = std::weak_ptr<DisplayObject>(cover)] {
        if (auto c = weak.lock()) c->removeSelf();
        mainGroup.startCover.reset();
    };
    runtime_->transitions.to(cover, {{"alpha", 0}}, o);
}

void Game::launch()
{
    trace("launch");
    if (!build.options_web) {
        // Deferring the start lets start() run its remaining steps first. The layout pass comes
        // before startGame() on this path and on the browser path alike.
        runtime_->timers.after(100, [this] {
            resizeHandler();
            startGame();
        });
        return;
    }
    // The browser builds one window per frame behind the loading box, so the page stays alive.
    show_loading(0);
    mainGroup.loading = true;
    // A copy of the window list, so windows added to `screens` during the build change neither the
    // total nor the order. The counter is shared state because the listener must keep its progress
    // from one frame to the next.
    auto pending = std::make_shared<std::vector<Wnd*>>(screens);
    auto built = std::make_shared<size_t>(0);
    browserBuildListener_ = runtime_->frameListeners.add([this, pending, built](double) {
        // The text shows the count before this frame's window is built. With three windows the
        // frames read 0/3, 1/3 and 2/3, each building one, and a fourth frame reads 3/3 and
        // finishes. With no windows the first frame finishes at once.
        if (auto box = ostrelLoading->loading_wnd())
            box->dtxt->setText(get_txt("loading") + " " + std::to_string(*built) + "/" +
                               std::to_string(pending->size()));
        if (*built < pending->size()) {
            Wnd* w = (*pending)[(*built)++];
            // Switching the window on makes it build its content; it is hidden again in the same
            // frame, so the player sees only the loading box.
            w->on();
            w->setVisible(false);
            return;
        }
        // The listener removes itself before the game starts, so startGame() is reached once. Its
        // id is kept in a member because it is only known after add() returns, when the lambda
        // already exists.
        runtime_->frameListeners.remove(browserBuildListener_);
        browserBuildListener_ = 0;
        hide_loading();
        mainGroup.loading = false;
        resizeHandler();
        startGame();
    });
}

void Game::load_mainCloudAndAds()
{
    trace("mainCloud, ostrelAds");
    mainCloud = std::make_unique<CloudSaves>(*this);
    adsObj = makeOstrelAds(*this);
    watchAdBoosts(*this);
}

void Game::soundEffectsOff()
{
    trace("sound effects off");
    // The game ships silent: every start switches the effects off and records that.
    ostrelSoundsIns->setSoundBol(false);
    ostrelSoundsIns->add_sound("crafting1", false, "crafting", "mp3");
}

} // namespace kv
