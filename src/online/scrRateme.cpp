/*
 * Asks for a rating of one to five stars and acts on the answer. The gated entry lets rateMeGate
 * decide and then takes the same path as the direct one, which builds the box and fills it through
 * redraw(). Each tap on a star changes the rating and redraws, and confirming stores the version,
 * logs the result and saves the settings.
 */
#include "online/scrRateme.h"

#include "core/Game.h"
#include "platform/display/Image.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/modalBox.h"

namespace kv {

ScrRateme::ScrRateme(Game& game) : game_(game)
{
    openUrl = [&game](const std::string& url) { return game.system().openUrl(url); };
    // Both hooks hold a plain `this`, so this object has to live for as long as `mainGroup` may
    // call them.
    game_.mainGroup.showRateMeWnd = [this](const json& record) { showRateMeWnd(record); };
    game_.mainGroup.showRateMeWndEx = [this] { showRateMeWndEx(); };
}

std::optional<std::string> ScrRateme::rate_url() const
{
    return rateUrl(game_.build.optionsBuild, game_.build.options_steam, game_.addresses().storePage);
}

void ScrRateme::showRateMeWnd(const json& record)
{
    auto check = rateMeGate(game_.kavor.settings, record.is_null() ? nullptr : &record,
                            js::optText(game_.login, "ordinalDate"), game_.build.optionsVersion,
                            game_.build.optionsBuild, rate_url().has_value(), params);
    // The counters are per device: they are written now, not left to a later settings save.
    if (check.counted) game_.kavor.settingsSave();
    if (check.ready) showRateMeWndEx();
}

void ScrRateme::showRateMeWndEx()
{
    rating_ = 5;
    auto box = game_.modalBox->showSquareWnd(game_.get_txt("rate_me"), {game_.get_txt("rate1_hint"), "", "", "", "", ""},
                                             std::nullopt, [this] { confirm(); });
    // The box and its parts are held weakly, so closing the box frees them, and redraw() then
    // finds nothing and returns.
    box_ = box;
    const double s = game_.layout.scale;
    auto text = game_.makeText("", 24 * s, 0, TextAlign::Center);
    text->setFillColor(1, 0.86f, 0.3f);
    text->setPosition(0, -40 * s);
    box->buttonGroup->insert(text);
    ratingText_ = text;
    auto stars = Group::make();
    stars->name = "rate_stars";
    stars->setPosition(0, 16 * s);
    box->buttonGroup->insert(stars);
    stars_ = stars;
    redraw();
}

void ScrRateme::redraw()
{
    auto stars = stars_.lock();
    auto text = ratingText_.lock();
    if (!stars || !text) return;
    const double s = game_.layout.scale;
    text->setText(std::to_string(rating_) + "/5");
    game_.ostrel.addOutline(text);
    cleanGroup(stars);
    const double size = 52 * s;
    // Pixel mode is a shared switch: it is on while the star images are made and must go off again
    // afterwards.
    game_.ostrel.pixelArt(true);
    for (int i = 1; i <= 5; ++i) {
        auto star = Group::make();
        star->name = "rate_star" + std::to_string(i);
        // The third star is the middle: star 1 sits at -128, star 3 at 0 and star 5 at 128, before
        // scaling.
        star->setPosition((i - 3) * 64 * s, 0);
        stars->insert(star);
        if (auto empty = Image::make(game_.images(), "image/rate_star_.png", size, size)) {
            empty->alpha = 0.5;
            star->insert(empty);
        }
        if (i <= rating_)
            if (auto full = Image::make(game_.images(), "image/rate_star.png", size, size)) star->insert(full);
        auto btn = iniBtn(game_, star, size, size);
        btn->disabled = false;
        btn->act = [this, i] {
            // The rating is set first, because redraw() empties the group that holds the tapped
            // star and builds all five again from it.
            rating_ = i;
            redraw();
        };
        game_.links["rate_star" + std::to_string(i)] = star;
    }
    game_.ostrel.pixelArt(false);
}

void ScrRateme::confirm()
{
    game_.kavor.settings["ratemeVersion"] = game_.build.optionsVersion;
    auto url = rate_url();
    // A five without a store link opens nothing and shows no thanks, but is logged like the rest.
    if (rating_ == 5 && url) openUrl(*url);
    if (rating_ < 5) game_.show_msg(game_.get_txt("thx"));
    json record = {{"rate_result", rating_}};
    game_.ostrelAnalytics->logevent("rate_us", record);
    game_.kavor.settingsSave();
}

} // namespace kv
