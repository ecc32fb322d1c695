/*
 * Keeps `ordinalDate` of `login` up to date, either from the local calendar at once or from an
 * HTTP answer that arrives later. refresh() chooses the source, stamps the attempt in `login` and
 * sends the request. The callback runs the body through parseAnswer, so a failed or malformed
 * answer leaves the earlier date in place.
 */
#include "core/ServerTime.h"

#include "core/Game.h"
#include "core/mainExtra.h"

#include <cmath>
#include <ctime>

namespace kv {

namespace {

// strtod stops at the first character it can't use, so the end pointer must reach the end of the
// trimmed text: " 37\n" gives 37, while "37a", "3.5" and a blank field give nothing.
std::optional<double> wholeNumber(const std::string& field)
{
    size_t a = field.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::nullopt;
    size_t b = field.find_last_not_of(" \t\r\n");
    std::string f = field.substr(a, b - a + 1);
    char* end = nullptr;
    double d = std::strtod(f.c_str(), &end);
    if (end == f.c_str() || *end != '\0' || !std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    return d;
}

} // namespace

std::optional<std::string> ServerTime::parseAnswer(const std::string& body)
{
    auto fields = string_split(body, "x");
    if (fields.size() < 2) return std::nullopt;
    auto year = wholeNumber(fields[0]);
    auto day = wholeNumber(fields[1]);
    if (!year || !day || *day < 1 || *day > 366) return std::nullopt;
    return js::numberText(*year) + "-" + js::numberText(*day);
}

std::string ServerTime::requestUrl(double seconds) const
{
    std::string base = game_.addresses().webServer;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "ztime2.php?" + js::numberText(seconds);
}

std::string ServerTime::localDate(double seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_yday counts from 0, so 1 January becomes day 1, matching the range parseAnswer accepts.
    return std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_yday + 1);
}

void ServerTime::refresh()
{
    // Without a web server the day is the player's own calendar day, so the once-a-day features
    // work offline.
    if (game_.addresses().webServer.empty()) {
        game_.login["ordinalDate"] = localDate(game_.getSeconds());
        return;
    }
    double now = game_.getSeconds();
    auto stamp = js::optNum(game_.login, "ordinalDateSeconds");
    if (stamp && now - *stamp <= 100) return;
    // Stamped before the outcome is known, so a failed request also waits out the 100 seconds.
    storeNum(game_.login, "ordinalDateSeconds", now);
    HttpRequest req;
    req.url = requestUrl(now);
    req.failOnHttpError = true;
    ++sent_;
    Game* g = &game_;
    game_.http().request(std::move(req), [g](const HttpResponse& r) {
        // An error page is no date, whatever it holds; only a well-formed date changes anything.
        if (r.failed) return;
        if (auto date = parseAnswer(r.body)) g->login["ordinalDate"] = *date;
    });
}

} // namespace kv
