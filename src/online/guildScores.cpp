/*
 * Uploads the player's score record and keeps a ranked list of other players' records, loaded page
 * by page. turn, hooked to the guild window, decides when a refresh is due; refresh builds the
 * record, submits it, empties the list and asks for the first page. Answers arrive later through
 * callbacks: onPage filters and collects members in received_, and showMembers turns them into the
 * ranked members_ that the window draws. Callbacks first check alive_, and page answers also
 * generation_, so that late ones are ignored. The rank found in the list goes into the next
 * upload.
 */
#include "online/guildScores.h"

#include "core/Game.h"
#include "online/Firebase.h"
#include "online/Untrusted.h"
#include "online/scrAvatars.h"
#include "online/scrGuild.h"
#include "toolkit/scrWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

namespace kv {

namespace {

// Firebase sorts ascending, so the last 20 are the 20 highest scores; requestPage appends endAt to
// reach lower ones.
constexpr const char* pageQuery = R"(?orderBy="scores"&limitToLast=20)";
// Scores beyond this are no progress a town can make: a record claiming more is not listed.
constexpr double maxScore = 1e15;

// minus is taken off once per key and hero, not once per hero.
double sumOver(const json& list, std::initializer_list<const char*> keys, double minus = 0)
{
    double total = 0;
    if (!list.is_array()) return 0;
    for (const auto& h : list)
        for (const char* k : keys) total += js::num(h, k) - minus;
    return total;
}

} // namespace

GuildScores::GuildScores(Game& game) : game_(game) {}

// Pending callbacks hold a weak_ptr to alive_ and test whether it has expired, not the value
// written here, so no shared copy of alive_ may outlive this object.
GuildScores::~GuildScores()
{
    *alive_ = false;
}

void GuildScores::load()
{
    // The connection is kept in game_.kavor and reused by a later load. Without a database address
    // db_ stays null, and submit, statsUp and requestPage return at once.
    if (!game_.kavor.scores && !game_.addresses().guildDatabase.empty())
        game_.kavor.scores = firebase(game_, game_.addresses().guildDatabase);
    db_ = game_.kavor.scores;
    if (Wnd* w = game_.guildmc) {
        w->turn = [this](double) { turn(); };
        window_ = std::make_unique<GuildWindow>(game_, *w, *this);
    }
    if (Wnd* w = game_.avatarmc) chooser_ = std::make_unique<AvatarChooser>(game_, *w);
}

// With gold 100, power 3, mentor 2, kills 10, crafted 1 and looted 5 the sum is 100 + 9 + 4 + 10 +
// 1 + 5 = 129, and a castle of level 4 makes it 516. Without a castle level the plain sum stands,
// so the score is not multiplied by 0.
double GuildScores::score(const json& r)
{
    double power = js::num(r, "power"), mentor = js::num(r, "mentor"), crafted = js::num(r, "crafted");
    double sum = js::num(r, "gold") + power * power + mentor * mentor + js::num(r, "kills") + crafted * crafted +
                 js::num(r, "looted");
    double castle = js::num(r, "castle_lvl");
    return castle > 0 ? sum * castle : sum;
}

json GuildScores::scoreRecord(std::optional<int> rank) const
{
    json& login = game_.login;
    const json* rooster = js::list(login, "rooster");
    json heroes = rooster ? *rooster : json::array();
    json& kills = js::ensureObject(login, "kills");
    double killed = 0;
    for (auto it = kills.begin(); it != kills.end(); ++it)
        if (auto n = js::asNum(*it)) killed += *n;

    json r = json::object();
    // Until the own record has been found in the list the rank is "?", which member drops on the
    // reading side because it accepts only whole numbers there.
    r["rank"] = rank ? json(*rank) : json("?");
    r["gold"] = js::optNum(login, "moneyTotal") ? js::num(login, "moneyTotal") : js::num(login, "money");
    r["sacrifices"] = js::num(login, "sacrifices");
    r["heroes"] = heroes.size();
    r["castle_lvl"] = js::num(login, "castle_lvl");
    double power = 0;
    // Counts levels gained above 1: heroes of levels 1, 4 and 6 give 0 + 3 + 5 = 8.
    for (const auto& h : heroes) power += js::num(h, "lvl") - 1;
    r["power"] = power;
    r["mentor"] = sumOver(heroes, {"sparring", "shooting", "casting"});
    r["kills"] = killed;
    r["crafted"] = js::num(login, "crafted");
    r["looted"] = js::num(login, "mats");
    r["version"] = game_.build.optionsVersion;
    r["build"] = game_.build.optionsBuild;
    // The own avatar passes the same filter as a stranger's, so the uploaded value is one that
    // other readers accept.
    r["avatar"] = js::has(login, "avatar") ? safeAvatar(*js::get(login, "avatar")) : std::string(emptyAvatar);
    r["nick"] = untrusted::publicName(login);
    // score reads its inputs from r, so this must stay after the fields above.
    r["scores"] = score(r);
    return r;
}

json GuildScores::statsRecord() const
{
    json& login = game_.login;
    Kavor& k = game_.kavor;
    json s = json::object();
    // A stat without a value is left out of the record instead of being sent as 0.
    auto stat = [&](const std::string& name, const std::string& key) {
        if (auto v = k.getStat(key)) s[name] = *v;
    };
    if (const json* quiz = js::object(login, "quiz"); quiz && js::has(*quiz, "days")) {
        s["quizdays"] = (*quiz)["days"];
        if (js::has(*quiz, "total")) s["quiztotal"] = (*quiz)["total"];
    }
    if (js::has(login, "noads")) s["noads"] = login["noads"];
    s["cheats1"] = false;
    s["cheats2"] = false;
    s["scrmode"] = game_.layout.scrOneMode;
    for (const char* pack : {"dwarfs", "empire"})
        if (js::has(login, pack)) s[pack] = login[pack];
    stat("linked2", "linked2");
    s["d1"] = js::num(login, "diamonds");
    stat("d3", "d3");
    stat("d4", "d4");
    // Copied key by key into the same object, so an entry here replaces a field of the same name
    // set above; the crafter and hero stats that follow can replace it in turn.
    if (const json* stats = js::object(login, "stats"))
        for (auto it = stats->begin(); it != stats->end(); ++it) s[it.key()] = it.value();
    for (const auto& c : k.craftersList) stat("crafter_" + c.tag, "crafter_" + c.tag);
    for (const auto& [pack, types] : game_.heroes)
        for (const auto& t : types) stat("hero_" + t, "hero_" + t);
    return s;
}

// Without a stored id the record is created by POST and the id from the answer is kept; with one,
// the same record is replaced by PUT. One callback serves both.
void GuildScores::submit(const json& record)
{
    if (!db_) return;
    json& login = game_.login;
    auto id = untrusted::readId(login, "login_scores_id");
    std::weak_ptr<bool> alive = alive_;
    auto onAnswer = [this, alive](FirebaseAnswer& a) {
        if (alive.expired()) return;
        // Told apart by the state at answer time: as long as no id is stored, the answer belongs
        // to the POST.
        bool wasPost = !untrusted::readId(game_.login, "login_scores_id");
        // Cleared before the failure test, so that a failed POST can be repeated by the next
        // submit.
        if (wasPost) posting_ = false;
        if (a.failed) {
            game_.print("Network error!");
            return;
        }
        json& l = game_.login;
        if (wasPost) {
            auto newId = a.pushId();
            if (!newId) return;
            l["login_scores_id"] = *newId;
            // Saved at once: if the id were lost on exit, the next start would post a second
            // record.
            game_.saveGame();
            // The server fills in its own clock, and the answer brings back the resolved time. It
            // is kept in login because later PUTs have to carry it.
            db_->put("scores/" + *newId + "/timestart", Firebase::serverTimestamp().dump(), "",
                     [this, alive](FirebaseAnswer& t) {
                         if (alive.expired()) return;
                         // Only a number is a time.
                         if (auto ms = t.number()) game_.login["timestart"] = *ms;
                     });
        }
        // Runs after every successful upload, since the PUT has just replaced the record with one
        // that has no timestamp.
        if (auto known = untrusted::readId(l, "login_scores_id"))
            db_->put("scores/" + *known + "/timestamp", Firebase::serverTimestamp().dump());
    };
    if (id) {
        json r = record;
        // The PUT replaces the record whole: keep the first upload's time in it.
        if (auto t = js::optNum(login, "timestart")) r["timestart"] = *t;
        db_->put("scores/" + *id, js::dump(r), "", onAnswer);
        statsUp();
    } else {
        // Until the first POST is answered there is no id; a second POST would make a second
        // record that nothing ever updates.
        if (posting_) return;
        posting_ = true;
        db_->post("scores", js::dump(record), "", onAnswer);
    }
}

void GuildScores::statsUp()
{
    if (!db_) return;
    auto id = untrusted::readId(game_.login, "login_scores_id");
    if (!id) return;
    // The callback captures the game and not this object, so it needs no alive_ check, but the
    // game must outlive the request.
    Game* g = &game_;
    db_->put("stats/" + *id, js::dump(statsRecord()), "",
             [g](FirebaseAnswer& a) { g->print(a.failed ? "Network error!" : "stats submited!"); });
}

void GuildScores::refresh()
{
    // Uses the rank from the previous listing, as the new page has not been requested yet.
    lastRecord_ = scoreRecord(rank_);
    submit(lastRecord_);
    if (game_._itemAchievement) game_._itemAchievement->submitScoresExt("Scores", js::num(lastRecord_, "scores"));
    // Answers to requests made before this point carry the old number and are dropped. Such an
    // answer does not reach onPage, so loading_ has to be reset here by hand, before requestPage
    // sets it again.
    ++generation_;
    received_.clear();
    members_.clear();
    cursor_.reset();
    requested_.reset();
    loading_ = false;
    requestPage(std::nullopt);
}

void GuildScores::turn()
{
    json& login = game_.login;
    const json* rooster = js::list(login, "rooster");
    // With fewer than two heroes nothing is uploaded or loaded.
    if (!rooster || rooster->size() < 2) return;
    double now = game_.getSeconds();
    // stats_seconds holds the earliest time of the next refresh and lives in login, not in this
    // object.
    if (js::num(login, "stats_seconds") >= now) return;
    refresh();
    // The pause grows by a minute per refresh up to ten: starting from 1 it is 60, 120, 180 and
    // finally 600 seconds.
    int p = statsTimeout_ > 0 ? statsTimeout_ : 1;
    login["stats_seconds"] = now + 60.0 * p;
    statsTimeout_ = std::min(p + 1, 10);
}

// Writes the number without an exponent for use in the query: 1e15 becomes 1000000000000000, and
// 12.5 is printed as 12.500000 and trimmed back to 12.5.
std::string GuildScores::plainNumber(double v)
{
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e18) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // Trimming only after a decimal point keeps 1200 from becoming 12.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

void GuildScores::requestPage(std::optional<double> endAt)
{
    if (!db_) return;
    std::string query = pageQuery;
    if (endAt) {
        // endAt includes the bound itself, so the record at the cursor comes again with the next
        // page; showMembers removes the repeat.
        query += "&endAt=" + plainNumber(*endAt);
        requested_ = endAt;
    }
    loading_ = true;
    std::weak_ptr<bool> alive = alive_;
    int gen = generation_;
    db_->get("scores", query, [this, alive, gen](FirebaseAnswer& a) {
        if (alive.expired() || gen != generation_) return;
        onPage(a);
    });
}

bool GuildScores::nextPage()
{
    // Refuses while a page is under way, before the first page, and at the end of the list. If the
    // page up to 50 brings nothing lower, the cursor stays at 50, equal to the last request, and
    // paging stops.
    if (loading_ || !cursor_ || (requested_ && *requested_ == *cursor_)) return false;
    requestPage(cursor_);
    return true;
}

std::string GuildScores::safeAvatar(const json& value)
{
    // regex_match has to cover the whole text, so other folders, "../" and trailing characters
    // fail. The item pattern takes 1 to 999 without leading zeros.
    static const std::regex portrait(R"(image/unitsFaces/[A-Za-z0-9_]{1,40}\.png)");
    static const std::regex item(R"(image/arts/item_[1-9][0-9]{0,2}\.png)");
    if (!value.is_string()) return emptyAvatar;
    const std::string& s = value.get_ref<const std::string&>();
    if (std::regex_match(s, portrait) || std::regex_match(s, item)) return s;
    return emptyAvatar;
}

std::optional<GuildScores::Member> GuildScores::member(const std::string& key, const json& rec) const
{
    if (!untrusted::isValidId(key) || !rec.is_object()) return std::nullopt;
    // The score is the one field a record cannot do without: it gives the order and the page
    // cursor.
    auto scores = untrusted::readNumber(rec, "scores", -maxScore, maxScore);
    if (!scores) return std::nullopt;
    Member m;
    m.id = key;
    m.scores = *scores;
    m.timestamp = untrusted::readNumber(rec, "timestamp", 0, 1e15);
    auto nick = js::optText(rec, "nick");
    // "Member" marks a record without a nick, and shown filters by that very text.
    m.nick = nick ? untrusted::cleanText(*nick, untrusted::maxNameChars) : "Member";
    m.avatar = js::has(rec, "avatar") ? safeAvatar(rec["avatar"]) : emptyAvatar;
    // The card shows these; anything else of a stranger's record is left behind.
    json clean = json::object();
    for (const char* k : {"castle_lvl", "gold", "heroes", "power", "mentor", "kills", "crafted", "looted", "sacrifices"})
        if (auto v = untrusted::readNumber(rec, k, -maxScore, maxScore)) clean[k] = *v;
    if (auto r = untrusted::readInt(rec, "rank", 1, 100000000)) clean["rank"] = *r;
    clean["scores"] = m.scores;
    clean["nick"] = m.nick;
    clean["avatar"] = m.avatar;
    m.record = std::move(clean);
    return m;
}

void GuildScores::onPage(FirebaseAnswer& a)
{
    // Cleared before anything can return, so a failed page can be requested again.
    loading_ = false;
    if (a.failed) {
        game_.print("Network error!");
        return;
    }
    auto page = a.record();
    if (!page) return;
    std::vector<Member> got;
    for (auto it = page->begin(); it != page->end(); ++it)
        if (auto m = member(it.key(), it.value())) got.push_back(std::move(*m));
    // A page without a usable record leaves the cursor where it was, which makes nextPage stop.
    if (got.empty()) return;
    // The answer is an object keyed by id, so the query's score order is lost and has to be
    // restored here.
    std::stable_sort(got.begin(), got.end(), [](const Member& x, const Member& y) { return x.scores > y.scores; });
    // The lowest score received becomes the upper bound of the next page.
    cursor_ = got.back().scores;
    for (auto& m : got) received_.push_back(std::move(m));
    showMembers();
}

void GuildScores::showMembers()
{
    // Where two pages meet, the same record comes twice: the later copy goes.
    std::vector<Member> list = received_;
    // Runs from the back, so erasing an entry does not shift the ones still to be compared. Lists
    // of 0 or 1 entries skip the loop.
    for (size_t i = list.size(); i-- > 1;) {
        const Member& a = list[i - 1];
        const Member& b = list[i];
        if (a.scores == b.scores && a.timestamp == b.timestamp) list.erase(list.begin() + static_cast<long>(i));
    }
    const std::string ownNick = js::text(lastRecord_, "nick");
    double ownScore = js::num(lastRecord_, "scores");
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].rank = static_cast<int>(i) + 1;
        // The own record is recognised by nick and score as last uploaded; if it is not in the
        // list, rank_ keeps its earlier value.
        if (list[i].nick == ownNick && list[i].scores == ownScore) rank_ = list[i].rank;
    }
    members_ = std::move(list);
    // Pages that come in while the window is closed update the list but draw nothing.
    if (window_ && game_.guildmc && game_.guildmc->isVisible()) window_->drawRows();
}

// The pointers lead into members_ and are valid only until showMembers or refresh replaces its
// content, so callers must not keep them.
std::vector<const GuildScores::Member*> GuildScores::shown(bool signedView) const
{
    std::vector<const Member*> out;
    for (const auto& m : members_)
        if (!signedView || m.nick != "Member") out.push_back(&m);
    return out;
}

} // namespace kv
