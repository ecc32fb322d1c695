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
    if (auto parsed = readObjectDoc(game_, fileName, broken_, found)) s = std::move(*parsed);
    if (!js::has(s, "scrollbarW")) s["scrollbarW"] = 0;
    if (!js::has(s, "gui_sbtns")) s["gui_sbtns"] = "fat/";
    if (!js::has(s, "gui_sbtnstw")) s["gui_sbtnstw"] = 48;
    if (!js::has(s, "gui_sbtnsoff")) s["gui_sbtnsoff"] = 4;
    game_.kavor.settings = std::move(s);
}

bool mainSettings::save()
{
    bool ok = broken_.keep(game_.files(), game_.getSeconds());
    if (ok) {
        std::string text = game_.kavor.settings.dump(-1, ' ', false, json::error_handler_t::replace);
        ok = saveFile(game_.files(), fileName, text, "settingsSave",
                      [&](const std::string& s) { game_.print(s); }, 0600);
    } else {
        game_.print(std::string("cannot keep the unreadable ") + fileName + " aside; not saving yet");
    }
    pending_ = !ok;
    if (ok) lastFailTimer_.reset();
    else lastFailTimer_ = game_.getTimer();
    return ok;
}

void mainSettings::retryPending()
{
    if (!pending_) return;
    if (lastFailTimer_ && game_.getTimer() - *lastFailTimer_ < 1000) return;
    save();
}

} // namespace kv
