#pragma once
// The guild leaderboard's rules and traffic: the score record folded from the save, its upload
// to the guild-scores database (the first upload gives the player the online id
// `login_scores_id`), the statistics record, the refresh cadence of `turn`, and the member list
// read in pages of 20 ordered by score. The window `guildmc` calls refresh() when it opens and
// the tick calls turn() every frame; drawing lives with the window.
#include "platform/io/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class Firebase;
class FirebaseAnswer;
class GuildWindow;
class AvatarChooser;

class GuildScores {
public:
    explicit GuildScores(Game& game);
    ~GuildScores();

    // Makes `scores` of `kavor` unless another module made it, attaches turn and refresh to
    // `guildmc`.
    void load();

    // Builds and uploads the score record, then asks for the first page of members.
    void refresh();
    // Each frame: a refresh whenever `stats_seconds` of `login` has passed (not below 2 heroes),
    // then the next one 1, 2, ... 10, 10 ... minutes later.
    void turn();
    // Uploads the record: POST the first time (one at a time), PUT under the online id after.
    void submit(const json& record);
    // Uploads the statistics record once the online id exists.
    void statsUp();
    // Asks for the page below the lowest score received, unless one is loading or the cursor has
    // not moved since the last request. True when a request went out.
    bool nextPage();

    // The score record of a save (rank: the own place, or nothing while unknown).
    json scoreRecord(std::optional<int> rank) const;
    // gold + power² + mentor² + kills + crafted² + looted, times castle_lvl when above 0.
    static double score(const json& record);
    json statsRecord() const;

    // One member of the list, as read (and cleaned) from another player's score record.
    struct Member {
        std::string id;
        std::string nick;
        std::string avatar;
        double scores = 0;
        std::optional<double> timestamp;
        int rank = 0;
        json record;  // the cleaned record (numbers in range, texts capped)
    };
    // The members in list order, boundary duplicates removed and ranks numbered.
    const std::vector<Member>& members() const { return members_; }
    // The members a view shows: "signed" hides those named "Member".
    std::vector<const Member*> shown(bool signedView) const;
    std::optional<int> ownRank() const { return rank_; }
    int statsTimeout() const { return statsTimeout_; }
    bool loading() const { return loading_; }
    const json& lastRecord() const { return lastRecord_; }
    GuildWindow* window() { return window_.get(); }
    AvatarChooser* chooser() { return chooser_.get(); }

    // An avatar from anywhere: a hero portrait or an item picture path as the chooser makes
    // them, else the empty portrait.
    static std::string safeAvatar(const json& value);
    static constexpr const char* emptyAvatar = "image/unitsFaces/_empty.png";
    // A cursor as the query wants it: a plain decimal number, never an exponent.
    static std::string plainNumber(double v);

private:
    void requestPage(std::optional<double> endAt);
    void onPage(FirebaseAnswer& a);
    void showMembers();
    std::optional<Member> member(const std::string& key, const json& rec) const;

    Game& game_;
    std::shared_ptr<Firebase> db_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool posting_ = false;
    std::optional<int> rank_;
    int statsTimeout_ = 0;  // minutes; 0 until the first periodic refresh of the run
    std::vector<Member> received_;
    std::vector<Member> members_;
    std::optional<double> cursor_, requested_;
    bool loading_ = false;
    int generation_ = 0;  // answers of an earlier refresh's pages are dropped
    json lastRecord_ = json::object();
    std::unique_ptr<GuildWindow> window_;
    std::unique_ptr<AvatarChooser> chooser_;
};

} // namespace kv
