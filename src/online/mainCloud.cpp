/*
 * Moves the save record between the running game and the cloud-save server. An upload trims the
 * running record, dumps it, encodes it as Base64 and posts it with the name and PIN. A download
 * goes to a file, is decoded, parsed, validated and compared with the running save, and replaces
 * that save only after the player confirms. Both directions share `busy_`, set when a request goes
 * out and cleared first thing in its answer. Callbacks hold a weak pointer to `alive_` and do
 * nothing once the object is gone.
 */
#include "online/mainCloud.h"

#include "core/Game.h"
#include "online/Untrusted.h"
#include "online/guildScores.h"
#include "platform/io/Base64.h"
#include "platform/net/Http.h"

#include <cmath>

namespace kv {

namespace {

constexpr const char* downloadFile = "save01.cloud";
constexpr const char* decodedFile = "cloud_load.txt";
constexpr double loadingTtl = 10000;
// How much of a server's own text a toast or a report may quote.
constexpr size_t quoteBytes = 200;

// Changes A to Z only, so bytes of other alphabets pass through unchanged. It serves both the user
// id and the search for "error".
std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A short text for one value of a comparison line. Missing values, null, arrays and objects show
// as "-", and strings are cleaned and capped at 40 because they may come from the downloaded
// record.
std::string shown(const json* v)
{
    if (!v || v->is_null()) return "-";
    if (v->is_number()) return js::numberText(v->get<double>());
    if (v->is_string()) return untrusted::cleanText(v->get<std::string>(), 40);
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    return "-";
}

} // namespace

CloudSaves::CloudSaves(Game& game) : game_(game) {}

CloudSaves::~CloudSaves()
{
    *alive_ = false;
}

bool CloudSaves::fitsForm(const std::string& value)
{
    if (value.empty()) return false;
    // The bytes are read as unsigned so that those above 0x7F, as in UTF-8 names, do not turn
    // negative and fail the test for control characters.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F || c == '&' || c == '=' || c == '+' || c == '%') return false;
    return true;
}

std::string CloudSaves::uploadBody(const std::string& name, const std::string& pin, const std::string& saveText)
{
    return downloadBody(name, pin) + "&save=" + saveText;
}

std::string CloudSaves::downloadBody(const std::string& name, const std::string& pin)
{
    // The name is lowered, so "Bob" and "BOB" reach the same save, while the PIN goes as typed.
    // Upload and download both build on this line and thus always name the same player in the same
    // way.
    return "user_id=" + lowerAscii(name) + "&pin=" + pin + "&sid=0";
}

CloudSaves::Answer CloudSaves::classify(const std::string& fileText)
{
    Answer a;
    // The length test comes first because substr throws when its start lies past the end. A text
    // of three bytes or fewer becomes an empty answer without an error.
    a.text = fileText.size() > 3 ? fileText.substr(3) : std::string();
    // The 20 bytes are counted after the skipped three, so the word is looked for only at the
    // start and not throughout a long save.
    a.error = lowerAscii(a.text.substr(0, 20)).find("error") != std::string::npos;
    return a;
}

bool CloudSaves::credentials(std::string& name, std::string& pin)
{
    auto n = js::optText(game_.kavor.settings, "playerName");
    // The panel's placeholder name is refused like a missing one, and the PIN below is treated the
    // same way. The name is checked first, so a player lacking both sees only the message about
    // the name.
    if (!n || *n == defaultName || !fitsForm(*n)) {
        game_.show_msg("Player Name not defined.");
        return false;
    }
    auto p = js::optText(game_.kavor.settings, "playerPIN");
    if (!p || *p == defaultPin || !fitsForm(*p)) {
        game_.show_msg("Player PIN not defined.");
        return false;
    }
    // The caller's strings are filled only when both values have passed.
    name = *n;
    pin = *p;
    return true;
}

void CloudSaves::prepareRecord()
{
    // This is the running record itself, not a copy: the build number, the erased `debug_test` and
    // the erased quest logs change the game in memory too.
    json& l = game_.login;
    l["build"] = game_.build.optionsBuild;
    l.erase("debug_test");
    for (size_t i = 0; i < game_.quests.size(); ++i)
        if (json* q = game_.questSave(i); q && q->is_object()) q->erase("log");
}

bool CloudSaves::ready(std::string& name, std::string& pin)
{
    // Tested before the credentials, so a second tap during a request prints a line and shows the
    // player no message.
    if (busy_) {
        game_.print("cloud: a request is already under way");
        return false;
    }
    return credentials(name, pin);
}

void CloudSaves::saveCloud()
{
    std::string name, pin;
    if (!ready(name, pin)) return;
    // Has to come before the dump, or the upload would still carry the quest logs and the old
    // build number.
    prepareRecord();
    std::string text = js::dump(game_.login);
    const std::string& base = game_.addresses().cloudSaveServer;
    if (!text.empty() && !base.empty()) {
        HttpRequest req;
        req.method = "POST";
        // The slash is added only when the configured address does not already end in one; back()
        // is valid here because an empty address was ruled out above.
        req.url = base + (base.back() == '/' ? "" : "/") + "kvsaves/save.php";
        req.body = uploadBody(name, pin, base64::encode(text));
        // The body goes exactly as built: no form content type either.
        req.headers.emplace_back("Content-Type", "");
        req.failOnHttpError = true;
        // Set before the request is handed over, so that the reset in uploaded() always comes
        // after it.
        busy_ = true;
        std::weak_ptr<bool> alive = alive_;
        game_.http().request(std::move(req), [this, alive](const HttpResponse& r) {
            if (alive.expired()) return;
            uploaded(r);
        });
    } else if (base.empty()) {
        game_.print("cloud: no cloud-save server is set");
    }
    game_.show_loading(loadingTtl);
}

void CloudSaves::uploaded(const HttpResponse& r)
{
    busy_ = false;
    // A completed request whose text is the server's refusal is no sync either.
    std::string said = r.body.substr(0, 20);
    // Searched from the first byte of the body, unlike classify(), which skips three bytes first.
    bool refused = !r.failed && lowerAscii(said).find("error") != std::string::npos;
    if (r.failed || refused) {
        std::string why = r.failed ? r.error : untrusted::cleanText(r.body, quoteBytes);
        game_.show_msg("uploading(0): failed, true, " + why);
    } else {
        game_.show_msg(game_.get_txt("cloud_synced"));
    }
    game_.hide_loading();
}

void CloudSaves::loadCloud()
{
    std::string name, pin;
    if (!ready(name, pin)) return;
    const std::string& base = game_.addresses().cloudSaveServer;
    if (base.empty()) {
        game_.print("cloud: no cloud-save server is set");
        return;
    }
    HttpRequest req;
    req.method = "POST";
    // The seconds are appended directly after "time", without "=", so requests made in different
    // seconds have different addresses.
    req.url = base + (base.back() == '/' ? "" : "/") + "kvsaves/load.php?time" + js::numberText(game_.getSeconds());
    req.body = downloadBody(name, pin);
    req.headers.emplace_back("Content-Type", "");
    req.failOnHttpError = true;
    // The answer goes to a document file; downloaded() reads it from there and not from the
    // response body.
    req.downloadTo = game_.files().docPath(downloadFile);
    busy_ = true;
    std::weak_ptr<bool> alive = alive_;
    game_.http().request(std::move(req), [this, alive](const HttpResponse& r) {
        if (alive.expired()) return;
        downloaded(r);
    });
    game_.show_loading(loadingTtl);
}

void CloudSaves::downloaded(const HttpResponse& r)
{
    busy_ = false;
    // Hides the loading display when the function is left, whichever of the returns below is
    // taken.
    struct Hide {
        Game& g;
        ~Hide() { g.hide_loading(); }
    } hide{game_};
    if (r.failed) {
        game_.show_msg("0: " + r.error);
        return;
    }
    auto file = game_.files().readDoc(downloadFile);
    if (!file) return;
    Answer a = classify(*file);
    if (a.error) {
        game_.show_msg(untrusted::cleanText(a.text, quoteBytes));
        return;
    }
    // Holds what a failure report quotes: the raw answer until decoding succeeds, the decoded text
    // after that. fail() captures it by reference and so sees the current one.
    std::string decoding = a.text;
    auto fail = [&] {
        game_.show_msg("smt went wrong");
        if (game_.kavor.reportBug)
            game_.kavor.reportBug("load failed(" + game_.build.optionsVersion + "): " + decoding.substr(0, quoteBytes));
    };
    auto decoded = base64::decode(a.text);
    if (!decoded) return fail();
    decoding = *decoded;
    // Written before parsing, so the decoded text is on file even when it turns out not to be a
    // save.
    game_.files().writeDoc(decodedFile, *decoded);
    // The first limit is 32 times 1,048,576, which is 33,554,432.
    untrusted::Limits limits{32u << 20, 64};
    auto record = untrusted::parseObject(*decoded, limits);
    if (!record) return fail();
    // Validation and comparison both finish before the box opens; up to the player's answer the
    // running save is not touched.
    auto fit = validated(std::move(*record));
    if (!fit) return fail();
    auto lines = comparisonLines(game_.login, *fit);
    if (!lines) return fail();
    SquareWndOptions choice;
    json chosen = std::move(*fit);
    std::weak_ptr<bool> alive = alive_;
    // The box's action keeps its own copy of the record, because the local one ends with this
    // function.
    choice.act = [this, alive, chosen] {
        if (!alive.expired()) confirmLoad(chosen);
    };
    game_.modalBox->showSquareWnd(game_.get_txt("question_confirm"), *lines, choice);
}

std::optional<std::vector<std::string>> CloudSaves::comparisonLines(const json& current, const json& downloaded) const
{
    std::vector<std::string> lines;
    auto line = [&](const char* key, const std::string& now, const std::string& then) {
        lines.push_back(game_.get_txt(key) + ": " + now + " >>> " + then);
    };
    // These three must be present as plain values in the download, or there is no comparison at
    // all; on the current side a gap is allowed. A line reads like "Money: 100 >>> 250", with the
    // label taken from the game's texts.
    for (const char* key : {"version", "money", "diamonds"}) {
        const json* then = js::get(downloaded, key);
        if (!then || then->is_null() || then->is_structured()) return std::nullopt;
        line(key, shown(js::get(current, key)), shown(then));
    }
    // This line is optional: it appears only when both records have the value.
    if (js::has(current, "castle_lvl") && js::has(downloaded, "castle_lvl"))
        line("castle_lvl", shown(js::get(current, "castle_lvl")), shown(js::get(downloaded, "castle_lvl")));
    // Three cases: a list gives a line with the two counts, no `rooster` gives no line, and a
    // `rooster` that is something else rejects the record.
    if (const json* rooster = js::list(downloaded, "rooster")) {
        const json* mine = js::list(current, "rooster");
        line("heroes", mine ? std::to_string(mine->size()) : "-", std::to_string(rooster->size()));
    } else if (js::has(downloaded, "rooster")) {
        return std::nullopt;
    }
    const json* unlocks = js::object(downloaded, "unlocks");
    if (!unlocks) return std::nullopt;
    const json* mine = js::object(current, "unlocks");
    line("unlocks", mine ? std::to_string(mine->size()) : "-", std::to_string(unlocks->size()));
    return lines;
}

std::optional<json> CloudSaves::validated(json record) const
{
    if (!record.is_object()) return std::nullopt;
    for (const char* key : {"money", "diamonds"}) {
        // The number is only checked, not changed. The bounds stay below 2 to the power of 53, so
        // whole amounts within them are exact in a double.
        auto v = untrusted::readNumber(record, key, -1e15, 1e15);
        if (!v) return std::nullopt;
    }
    const json* version = js::get(record, "version");
    if (!version || !(version->is_string() || version->is_number())) return std::nullopt;
    if (!js::object(record, "unlocks")) return std::nullopt;
    // Either list may be missing, but one that is present must hold nothing but objects.
    for (const char* key : {"rooster", "items"}) {
        if (!js::has(record, key)) continue;
        const json* list = js::list(record, key);
        if (!list) return std::nullopt;
        for (const auto& entry : *list)
            if (!entry.is_object()) return std::nullopt;
    }
    // The online id goes into database paths and the portrait into image paths: only the forms
    // the game itself makes stay.
    if (js::has(record, "login_scores_id") && !untrusted::readId(record, "login_scores_id"))
        record.erase("login_scores_id");
    // safeAvatar() gives an acceptable path back unchanged, so any difference means the portrait
    // is not one of the game's forms. Only the portrait is dropped then; the rest of the save
    // stays.
    if (const json* avatar = js::get(record, "avatar"); avatar && GuildScores::safeAvatar(*avatar) != *avatar)
        record.erase("avatar");
    // Trips cannot have started in the future, nor end later than their start plus the trip.
    double now = game_.getSeconds();
    for (size_t i = 0; i < game_.quests.size(); ++i) {
        // Quests are counted from 0 in the game's list but from 1 in the save, hence the added
        // one.
        json* q = SaveRecord::questSave(record, static_cast<int>(i) + 1);
        if (!q || !q->is_object()) continue;
        auto stime = js::optNum(*q, "stime");
        if (!stime) continue;
        // The local value is lowered together with the record, so the finish below is measured
        // from the corrected start. With now 1000, start 1500, trip 60 and finish 1560, the start
        // becomes 1000 and the finish 1060.
        if (*stime > now) (*q)["stime"] = *stime = now;
        auto ftime = js::optNum(*q, "ftime");
        // The trip length comes from the game's own quest, not from the download. Without a
        // positive length the finish is left alone.
        auto trip = js::optNum(game_.quests[i], "time");
        if (ftime && trip && *trip > 0 && *ftime > *stime + *trip) (*q)["ftime"] = *stime + *trip;
    }
    return record;
}

void CloudSaves::confirmLoad(const json& record)
{
    // The downloaded save goes the way a save goes at start: the file, then the load with its
    // defaults and migrations (which count the load once), then the rows and the layout.
    if (!game_.files().writeDoc(SaveRecord::fileName, js::dump(record))) {
        game_.show_msg("smt went wrong");
        return;
    }
    // Reached only when the file was written; a failed write returns above and leaves the running
    // save in place.
    game_.saveRecord().load();
    for (auto& bar : game_.bars)
        if (bar) bar->restore();
    if (game_.kavor.calcPets) game_.kavor.calcPets();
    game_.resizeHandler();
}

} // namespace kv
