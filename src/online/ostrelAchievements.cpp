#include "online/ostrelAchievements.h"

#include "core/Game.h"
#include "online/mainAchievements.h"
#include "platform/display/Image.h"

namespace kv {

namespace {

constexpr double kFadeMs = 500;
constexpr double kShownMs = 2000;

std::string numberKey(int n) { return "ach_" + std::to_string(n); }

} // namespace

OstrelAchievements::OstrelAchievements(Game& game, std::string iconFolder, std::string fallbackIcon,
                                       std::optional<double> popupSize, AchievementServices services)
    : game_(game),
      iconFolder_(std::move(iconFolder)),
      fallbackIcon_(std::move(fallbackIcon)),
      popupSize_(popupSize.value_or(46)),
      gamecenter_(game.build.options_gamecenter),
      steam_(game.build.options_steam)
{
    group_ = Group::make();
    group_->name = "_itemAchievement";
    _google_status = -1;
    if (gamecenter_) phone_ = std::move(services.phone);
    if (steam_) {
        store_ = std::move(services.store);
        if (store_) {
            store_->onOverlayStatus([](bool) {});
            store_->onAchievementInfo([&game](const std::string& name, const std::string& description, bool unlocked) {
                game.print("achievement: " + name + " / " + description + (unlocked ? " (unlocked)" : ""));
            });
        }
    }
    if (gamecenter_) {
        listening_ = true;
        std::weak_ptr<bool> alive = alive_;
        game_.systemEventListeners.push_back([this, alive](SystemEventType type) {
            if (alive.expired() || type != SystemEventType::applicationStart) return;
            onSystemStart();
        });
    }
    // Above every window: the popups show wherever the player is.
    game_.stage().root()->insert(group_);
    group_->x = game_.layout.W / 2;
}

OstrelAchievements::~OstrelAchievements()
{
    *alive_ = false;
    if (group_) group_->removeSelf();
}

void OstrelAchievements::onSystemStart()
{
    if (!listening_ || !phone_) return;
    listening_ = false;
    _google_status = 1;
    std::weak_ptr<bool> alive = alive_;
    phone_->init([this, alive] {
        if (alive.expired()) return;
        _google_status = 2;
        if (js::flag(game_.login, "google_ok")) iniGoogle();
    });
}

void OstrelAchievements::addItemGCID(int n, const std::string& iosId, const std::string& androidId,
                                     const std::string& desktopId)
{
    const std::string& b = game_.build.optionsBuild;
    std::optional<std::string> id;
    if (b == "ios") id = iosId;
    else if (b == "android") id = androidId;
    // Our desktop build has no store service connected, but keeps the ids as the store builds
    // do, so that unlocks show their popups there too.
    else if (b == "win32" || b == "mac" || b == "linux") id = desktopId;
    ids_[n] = id;
    shown_[n] = false;
}

std::optional<std::string> OstrelAchievements::platformId(int n) const
{
    auto it = ids_.find(n);
    return it == ids_.end() ? std::nullopt : it->second;
}

std::shared_ptr<Group> OstrelAchievements::icon(int n) const
{
    auto it = icons_.find(n);
    return it == icons_.end() ? nullptr : it->second;
}

bool OstrelAchievements::createAchievement(int n)
{
    json& login = game_.login;
    if (!js::has(login, "unlocks")) login["unlocks"] = json::object();
    if (json* unlocks = js::object(login, "unlocks")) {
        const std::string key = numberKey(n);
        if (js::flag(*unlocks, key)) return false;
        (*unlocks)[key] = true;
        game_.addMat("diamonds", 1);
        double sg = game_.ostrel.scaleGraphics;
        game_.face.addMiniImg(game_.layout.W / 2, game_.layout.H - 50 * sg, "image/materials/diamonds.png", 0.5);
    }
    auto id = platformId(n);
    if (!id) {
        game_.print("ERROR:I DONT HAVE THIS REWARD:" + std::to_string(n));
        return false;
    }
    if (phone_) phone_->unlockAchievement(*id);
    if (store_) store_->setAchievementUnlocked(*id);
    if (shown_[n]) return true;
    shown_[n] = true;
    queue_.push_back(n);
    ++pending_;

    double sg = game_.ostrel.scaleGraphics;
    auto ic = Group::make();
    ic->name = "ach" + std::to_string(n);
    game_.ostrel.add_bg(ic, "bg_3", popupSize_, popupSize_);
    std::string path = iconFolder_ + std::to_string(n) + ".png";
    if (!game_.images().exists(path)) path = fallbackIcon_;
    if (auto picture = game_.ostrel.pixelImage(path)) ic->insert(picture);
    ic->setScale(sg / 2, sg / 2);
    ic->alpha = 0.01;
    group_->insert(ic);
    icons_[n] = ic;

    group_->x = game_.layout.W / 2;
    group_->y = game_.layout.H - 50 * sg - popupSize_ * sg / 4;
    show();
    return true;
}

void OstrelAchievements::show()
{
    if (!free_ || pending_ <= 0 || queue_.empty()) return;
    free_ = false;
    group_->toFront();
    auto ic = icon(queue_.front());
    if (ic) {
        TransitionOptions o;
        o.time = kFadeMs;
        game_.runtime().transitions.to(ic, {{"alpha", 1}}, o);
    }
    std::weak_ptr<bool> alive = alive_;
    game_.runtime().timers.after(kShownMs, [this, alive] {
        if (!alive.expired()) hide();
    });
}

void OstrelAchievements::hide()
{
    if (!queue_.empty()) {
        if (auto ic = icon(queue_.front())) {
            TransitionOptions o;
            o.time = kFadeMs;
            std::weak_ptr<Group> weak = ic;
            o.onComplete = [weak] {
                if (auto g = weak.lock()) g->isVisible = false;
            };
            game_.runtime().transitions.to(ic, {{"alpha", 0}}, o);
        }
        queue_.pop_front();
    }
    --pending_;
    free_ = true;
    std::weak_ptr<bool> alive = alive_;
    game_.runtime().timers.after(kFadeMs, [this, alive] {
        if (!alive.expired()) show();
    });
}

void OstrelAchievements::earn(const std::vector<int>& numbers)
{
    for (int n : numbers) createAchievement(n);
}

void OstrelAchievements::checkKills() { earn(achievementRules::kills(achievementRules::killTotal(game_.login))); }
void OstrelAchievements::checkGroup(const json& counts) { earn(achievementRules::group(counts)); }
void OstrelAchievements::checkQuestLvl(std::optional<double> lvl) { earn(achievementRules::questLvl(lvl)); }
void OstrelAchievements::checkHeroes() { earn(achievementRules::heroes(game_.login)); }
void OstrelAchievements::checkHeroLvls(double level) { earn(achievementRules::heroLvls(level)); }
void OstrelAchievements::checkHeroTraining(double level) { earn(achievementRules::heroTraining(level)); }
void OstrelAchievements::checkVictim(const std::string& unitId) { earn(achievementRules::victim(unitId)); }
void OstrelAchievements::checkItemLvl(int itemId) { earn(achievementRules::itemLvl(game_.itemsData, itemId)); }
void OstrelAchievements::checkItemQuality(double quality) { earn(achievementRules::itemQuality(quality)); }
void OstrelAchievements::checkHeroDress(int count) { earn(achievementRules::heroDress(count)); }

void OstrelAchievements::submitScoresExt(const std::string& name, double value)
{
    if (name.empty()) return;
    if (phone_) phone_->submitScore(name, value, [] {});
    if (store_) store_->setHighScore(name, value, [] {});
}

void OstrelAchievements::iniGoogle()
{
    if (!gamecenter_) return;
    _google_status = 3;
    if (!phone_) {
        _google_status = -1;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    phone_->signIn(true, [this, alive](const PhoneGamesService::Answer& a) {
        if (alive.expired()) return;
        if (!a.isError) {
            _google_status = 4;
        } else {
            game_.show_msg(std::string(kPhoneServiceName) + ".err1#Code: " + a.errorCode + "/" + a.errorMessage);
            _google_status = -1;
        }
        askName();
    });
}

void OstrelAchievements::askName()
{
    _google_status = 5;
    if (!phone_) return;
    std::weak_ptr<bool> alive = alive_;
    phone_->getAccountName([this, alive](const PhoneGamesService::Answer& a) {
        if (alive.expired()) return;
        if (a.isError) {
            game_.show_msg("error@who:" + a.errorCode + "/" + a.errorMessage);
            return;
        }
        // The account is private: it goes to the console, never on screen.
        game_.print("answer@who:" + a.name + "/" + a.accountName);
        _google_status = 6;
        _google_status = 9;
        game_.login["playerName"] = a.accountName;
        game_.show_msg(a.name.empty() ? "Welcome!" : "Welcome " + a.name + "!");
        game_.login["google_ok"] = true;
        if (gotNameHandler) gotNameHandler();
    });
}

void OstrelAchievements::ini()
{
    if (!steam_ || !store_) return;
    auto name = store_->getUserName();
    if (!name) return;
    game_.show_msg("Welcome " + *name + "!");
    game_.login["playerName"] = *name;
    if (gotNameHandler) gotNameHandler();
}

std::unique_ptr<OstrelAchievements> loadMainAchievements(Game& game, AchievementServices services)
{
    auto service = std::make_unique<OstrelAchievements>(game, kAchievementIcons, kAchievementFallbackIcon,
                                                        kAchievementPopupSize, std::move(services));
    for (const auto& row : achievementCatalogue())
        service->addItemGCID(row.n, row.iosId, row.androidId, row.desktopId);
    return service;
}

} // namespace kv
