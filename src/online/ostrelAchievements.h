#pragma once
// `_itemAchievement`: the achievement service. It registers each achievement under the id the
// build's platform knows it by, earns achievements (a save flag, one diamond, the platform unlock
// and an icon popup), submits leaderboard scores, signs in to the phone games service and takes
// the player's name from it or from the desktop store. Its check operations run the rules of
// mainAchievements. The popups are drawn in the service's own group, one after another.
//
// Both platform services are outside the game and optional: the phone games service exists only
// on builds with `options_gamecenter`, the desktop store only with `options_steam`; each is
// connected only when such a service is handed over. Without them unlocks still pay and are saved.
#include "core/Neighbours.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Group;

// The phone games service: sign-in, account name, achievements and leaderboards.
class PhoneGamesService {
public:
    struct Answer {
        bool isError = false;
        std::string errorCode;
        std::string errorMessage;
        std::string name;        // the player's shown name
        std::string accountName; // the account the player signed in with
    };
    virtual ~PhoneGamesService() = default;
    virtual void init(std::function<void()> done) = 0;
    virtual void signIn(bool userInitiated, std::function<void(const Answer&)> done) = 0;
    virtual void getAccountName(std::function<void(const Answer&)> done) = 0;
    virtual void unlockAchievement(const std::string& id) = 0;
    virtual void submitScore(const std::string& leaderboardId, double score, std::function<void()> done) = 0;
};

// The services a build connects; none on ours (tests hand in scripted ones).
struct AchievementServices {
    std::unique_ptr<PhoneGamesService> phone;
    std::unique_ptr<DesktopStore> store;
};

class OstrelAchievements : public ItemAchievement {
public:
    // popupSize: the icon frame's side in content pixels (46 when not given).
    OstrelAchievements(Game& game, std::string iconFolder, std::string fallbackIcon,
                       std::optional<double> popupSize = std::nullopt, AchievementServices services = {});
    ~OstrelAchievements() override;

    // Registers achievement n (in number order, 1 first) and keeps the id of this build's
    // platform: "ios" the iOS id, "android" the phone service's id, the desktop builds the
    // store's API name; other builds keep none.
    void addItemGCID(int n, const std::string& iosId, const std::string& androidId, const std::string& desktopId);

    bool createAchievement(int n) override;
    void checkKills() override;
    using ItemAchievement::checkGroup;
    void checkGroup(const json& counts) override;
    void checkQuestLvl(std::optional<double> lvl) override;
    void checkHeroes() override;
    void checkHeroLvls(double level) override;
    void checkHeroTraining(double level) override;
    void checkVictim(const std::string& unitId) override;
    void checkItemLvl(int itemId) override;
    void checkItemQuality(double quality) override;
    void checkHeroDress(int count) override;
    void submitScoresExt(const std::string& name, double value) override;
    bool hasIniGoogle() const override { return gamecenter_; }
    void iniGoogle() override;
    bool hasIni() const override { return steam_; }
    void ini() override;
    DesktopStore* desktopStore() override { return store_.get(); }

    // What the popups show, for the game's own checks and tools.
    const std::shared_ptr<Group>& group() const { return group_; }
    std::shared_ptr<Group> icon(int n) const;
    const std::deque<int>& popupQueue() const { return queue_; }
    int pendingCount() const { return pending_; }
    bool isFree() const { return free_; }
    // The id this build keeps for n; nothing when it keeps none.
    std::optional<std::string> platformId(int n) const;
    bool phoneConnected() const { return phone_ != nullptr; }

    // The toast prefix of a failed sign-in.
    static constexpr const char* kPhoneServiceName = "Games";

private:
    void earn(const std::vector<int>& numbers);
    void show();
    void hide();
    void askName();
    void onSystemStart();

    Game& game_;
    std::string iconFolder_, fallbackIcon_;
    double popupSize_;
    bool gamecenter_ = false, steam_ = false;
    std::unique_ptr<PhoneGamesService> phone_;
    std::unique_ptr<DesktopStore> store_;
    std::map<int, std::optional<std::string>> ids_;
    std::map<int, bool> shown_;
    std::deque<int> queue_;
    int pending_ = 0;
    bool free_ = true;
    bool listening_ = false;
    std::map<int, std::shared_ptr<Group>> icons_;
    std::shared_ptr<Group> group_;
    // Timers and answers that outlive the service find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The game's service: made with the catalogue's icons, every achievement registered in number
// order and the rules attached.
std::unique_ptr<OstrelAchievements> loadMainAchievements(Game& game, AchievementServices services = {});

} // namespace kv
