/*
 * Holds the device settings record and moves it between memory and disk. The guard that load fills
 * in decides whether save may replace the file, and a save that fails leaves a pending flag for
 * retryPending to act on.
 */
#include "core/mainSettings.h"

#include "core/Game.h"
#include "core/mainExtra.h"

namespace kv {

void mainSettings::load()
{
    json s = json::object();
    s["invStacked"] = false;
    s["scrollbarBol"] = false;
    s["scrollbarW"] = 0;
    bool found = false;
    // A parsed file replaces the whole record, so the defaults above stand in full only when no
    // document comes back.
    if (auto parsed = readObjectDoc(game_, fileName, broken_, found)) s = std::move(*parsed);
    noticeDocProblem(game_, broken_, "settings_refused", "settings_unreadable");
    if (!js::has(s, "scrollbarW")) s["scrollbarW"] = 0;
    if (!js::has(s, "gui_sbtns")) s["gui_sbtns"] = "fat/";
    if (!js::has(s, "gui_sbtnstw")) s["gui_sbtnstw"] = 48;
    if (!js::has(s, "gui_sbtnsoff")) s["gui_sbtnsoff"] = 4;
    game_.kavor.settings = std::move(s);
}

bool mainSettings::save()
{
    auto print = [&](const std::string& s) { game_.print(s); };
    if (broken_.refused) {
        // Not ours to replace this run; nothing stays pending.
        pending_ = false;
        return false;
    }
    bool ok = broken_.mayWrite(game_.files(), game_.getSeconds(), print);
    if (ok) {
        std::string text = js::dump(game_.kavor.settings);
        ok = saveFile(game_.files(), fileName, text, "settingsSave", print, 0600);
    }
    pending_ = !ok;
    if (ok) lastFailTimer_.reset();
    else lastFailTimer_ = game_.getTimer();
    return ok;
}

void mainSettings::retryPending()
{
    if (!pending_) return;
    // A failure at timer 5000 holds the next attempt back until 6000.
    if (lastFailTimer_ && game_.getTimer() - *lastFailTimer_ < 1000) return;
    save();
}

} // namespace kv
