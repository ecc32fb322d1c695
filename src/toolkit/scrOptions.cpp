/*
 * Builds the options window and carries out what its rows do. refresh empties the scroll group and
 * the look-up lists, then adds the rows from top to bottom, with y as the running top edge that
 * each row moves on. Rows and controls are remembered by name through weak handles, so an action
 * can find a text and change it in place. Layout changes are stored first and then passed to
 * resizeHandler, while picture and tutorial changes only touch the controls concerned.
 */
#include "toolkit/scrOptions.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainFace.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/scrOptionsCloud.h"
#include "toolkit/scrWnd.h"
#include "toolkit/scrTutorialQueue.h"

#include <algorithm>
#include <cmath>

namespace kv {

ScrOptions::ScrOptions(Game& game) : game_(game)
{
    wnd_ = game_.newWnd("custommc");
    wnd_->group()->toBack();
    wnd_->off();
    wnd_->setVisible(false);
    scroll_ = wnd_->addScrollableGroup();
    // Both hooks lead to the same full rebuild, so either one shows the current settings.
    wnd_->onHandler = [this](const json&) { refresh(); };
    wnd_->refresh = [this] { refresh(); };
    openAddress = [this](const std::string& url) { return game_.system().openUrl(url); };
}

// ---- Look-ups ---------------------------------------------------------------------------------------

std::shared_ptr<Group> ScrOptions::row(const std::string& name) const
{
    // An entry counts only while its group is alive and not removed; a dead one is passed over and
    // the search goes on.
    for (const auto& [n, w] : rows_)
        if (n == name)
            if (auto r = w.lock(); r && !r->isRemoved()) return r;
    return nullptr;
}

std::vector<std::string> ScrOptions::rowNames() const
{
    std::vector<std::string> out;
    for (const auto& [n, w] : rows_)
        if (auto r = w.lock(); r && !r->isRemoved()) out.push_back(n);
    return out;
}

std::shared_ptr<DisplayObject> ScrOptions::control(const std::string& name) const
{
    // Searched from the newest entry back, because stepPicture registers a second "face_preview"
    // without taking the first one out of the list.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (it->first == name)
            if (auto o = it->second.lock(); o && !o->isRemoved()) return o;
    return nullptr;
}

std::shared_ptr<Text> ScrOptions::text(const std::string& name) const
{
    // Null when nothing has this name and also when the control found is not a text.
    return std::dynamic_pointer_cast<Text>(control(name));
}

void ScrOptions::registerControl(const std::string& name, const std::shared_ptr<DisplayObject>& obj)
{
    controls_.emplace_back(name, obj);
}

// ---- Builders -----------------------------------------------------------------------------------------

std::shared_ptr<Text> ScrOptions::addText(const std::shared_ptr<Group>& parent, const std::string& name,
                                          const std::string& s, double size, double x, double y, double anchorX,
                                          double fitW)
{
    // Only size is multiplied by the scale here; x, y and fitW must come in already scaled.
    auto t = game_.makeText(s, size * game_.layout.scale);
    // Shrunk before it is outlined, so the outline has the text's final size.
    if (fitW > 0) fitTextFildByW(*t, fitW);
    t->anchorX = anchorX;
    t->setPosition(x, y);
    t->name = name;
    parent->insert(t);
    game_.ostrel.addOutline(t);
    if (!name.empty()) registerControl(name, t);
    return t;
}

std::shared_ptr<Group> ScrOptions::fullRow(const std::string& name, double y, double hFactor)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double sbw = g.rows.scrollbarW();
    auto r = newGroup(scroll_->group);
    r->name = name;
    // y is the row's top edge but the group stands at its middle: item height 110 and factor 1.5
    // put it 82.5 below y. The shift to the left leaves room for the scrollbar.
    r->setPosition(-sbw / 2, y + L.wndItemH * hFactor / 2);
    g.ostrel.add_bg(r, "kv_2", g.rows.rowW(), L.wndItemH * hFactor - L.wndInnerH * L.scale, true);
    rows_.emplace_back(name, r);
    return r;
}

std::shared_ptr<Group> ScrOptions::halfRow(const std::string& name, double y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double sbw = g.rows.scrollbarW();
    auto r = newGroup(scroll_->group);
    r->name = name;
    // A quarter of the item height is the middle of a half-height row, so callers move y on by
    // wndItemH / 2.
    r->setPosition(-sbw / 2, y + L.wndItemH / 4);
    // Has to come before any content, because tapRow in refresh hands child 0 of the row to the
    // button.
    g.ostrel.add_bg(r, "kv_2", g.rows.rowW(), L.wndItemH / 2 - L.wndInnerH * L.scale / 2, true);
    rows_.emplace_back(name, r);
    return r;
}

std::shared_ptr<Group> ScrOptions::checkBox(const std::shared_ptr<Group>& row, double x, double y, bool on,
                                            double alphaOn, double alphaOff)
{
    const double s = game_.layout.scale;
    auto box = newGroup(row);
    box->name = "check";
    box->setPosition(x, y);
    auto bot = game_.ostrel.pixelImage("image/gui/check_bot.png");
    auto top = game_.ostrel.pixelImage("image/gui/check_top.png");
    // The bottom picture goes in first so that the tick lies over it. A picture that is not
    // available is left out, and the box is returned all the same.
    for (auto& img : {bot, top})
        if (img) {
            img->setScale(s / 2, s / 2);
            box->insert(img);
        }
    if (top) {
        top->name = "check_top";
        // The tick stays in the box when off and is only dimmed; refresh passes 0.95 for on and
        // 0.15 for off.
        top->alpha = on ? alphaOn : alphaOff;
    }
    return box;
}

ScrOptions::Arrows ScrOptions::addArrows(const std::shared_ptr<Group>& row, const std::string& key, double x,
                                         double y)
{
    Game& g = game_;
    const double s = g.layout.scale;
    Arrows a;
    std::string value;
    // The stored setting goes before the login record, and with neither the text starts empty.
    // layoutRow and customRow replace it where they want another form or default.
    if (auto v = g.kavor.settingsGet(key)) value = js::numberText(*v);
    else if (auto l = js::optNum(g.login, key)) value = js::numberText(*l);
    // Registered under the key itself, which is how stepPicture finds the number again.
    a.value = addText(row, key, value, 20, x, y);
    for (int dir : {-1, 1}) {
        auto img = g.ostrel.pixelImage("image/gui/arrow_down_2.png");
        std::shared_ptr<DisplayObject> obj = img;
        // Without its picture a direction gets no button, which is why callers test each arrow
        // before giving it an action.
        if (!img) continue;
        img->setScale(s, s);
        // One picture serves both directions, turned a quarter either way.
        img->rotation = dir < 0 ? 90 : -90;
        img->setPosition(x + dir * 50 * s, y);
        img->name = key + (dir < 0 ? "_left" : "_right");
        row->insert(img);
        // The size given is twice that of the drawn arrow, so a tap just beside it still counts.
        auto b = iniBtn(g, img, 2 * img->width() * s, 2 * img->height() * s);
        registerControl(img->name, img);
        (dir < 0 ? a.left : a.right) = b;
    }
    return a;
}

// ---- Main list --------------------------------------------------------------------------------------

std::vector<OptionsLink> ScrOptions::links() const
{
    const BuildSwitches& b = game_.build;
    const ServiceAddresses& a = game_.addresses();
    std::vector<OptionsLink> out;
    auto add = [&](const std::string& tag, const std::string& address) {
        out.push_back({tag, get_name_id(tag), address});
    };
    if (b.optionsBuild != "ios" && b.optionsBuild != "mac" && !b.options_steam) add("Google Play", a.storePage);
    if (b.optionsBuild != "android" && !b.options_steam) add("iTunes", a.appStorePage);
    if (b.options_steam || b.options_web) add("Steam", a.desktopStorePage);
    add("Reddit", a.forumPage);
    // An android build that is neither steam nor web has only Google Play and Reddit by now, so
    // Discord becomes its third link. A web build for none of the named platforms already has four
    // and goes without.
    if (out.size() < 4) add("Discord", a.chatPage);
    return out;
}

int ScrOptions::maxWindows() const
{
    const Layout& L = game_.layout;
    // A window is reckoned at 240 unscaled pixels: a width of 1000 allows 4 at scale 1 and 2 at
    // scale 2. A very narrow screen still allows 1.
    return std::max(1, int(std::floor(L.W / (240 * L.scale))));
}

void ScrOptions::fillLayoutValues()
{
    Game& g = game_;
    const Layout& L = g.layout;
    // These lines only fill gaps; a number already in the login record is kept.
    if (!js::optNum(g.login, "gui_windows")) g.login["gui_windows"] = 4;
    if (!js::optNum(g.login, "gui_scale")) g.login["gui_scale"] = L.scale;
    if (!js::optNum(g.login, "gui_itemheight")) g.login["gui_itemheight"] = L.wndItemH;
    // Runs second because it copies login values that the lines above have made sure of. Settings
    // that exist are left alone.
    for (const char* k : {"gui_windows", "gui_scale", "gui_itemheight"})
        if (!g.kavor.settingsGet(k)) g.kavor.settingsSet(k, g.login[k]);
}

void ScrOptions::refresh()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // The old rows and their look-up entries go together, so that names resolve only to what is
    // built below.
    cleanGroup(scroll_->group);
    rows_.clear();
    controls_.clear();
    list_ = "main";
    if (wnd_->nativetxt) wnd_->nativetxt->removeMe();
    wnd_->addBG();
    wnd_->addTitle("options");
    wnd_->addX();
    // Drops a close action that may have been set since the last rebuild of this list.
    wnd_->onClose = nullptr;

    double y = L.wndTitleY + L.wndTitleD;
    // Only the first letter of the build name is shown: version "1.2" on "android" reads
    // "ver:1.2a". A scale of 1.5 reads "s:150%".
    const std::string version = "ver:" + g.build.optionsVersion + g.build.optionsBuild.substr(0, 1) + ", d:" +
                                js::numberText(L.W) + "x" + js::numberText(L.H) + ", s:" +
                                js::numberText(std::round(s * 100)) + "%";
    auto ver = g.makeText(version, 14 * s, 0, TextAlign::Center);
    ver->name = "version";
    ver->setPosition(-g.rows.scrollbarW() / 2, y + 14 * s);
    fitTextFildByW(*ver, g.rows.rowW());
    scroll_->group->insert(ver);
    g.ostrel.addOutline(ver);
    registerControl("version", ver);
    y += 26 * s;

    const double rw = g.rows.rowW();
    const double labelX = -rw / 2 + 14 * s;
    const double rightX = rw / 2 - 14 * s;
    auto tapRow = [&](const std::shared_ptr<Group>& r, double h, std::function<void()> act) {
        auto b = iniBtn(g, r, rw, h, r->child(0));
        b->act = std::move(act);
        return b;
    };

    linksRow(y);
    layoutRow(y);

    {
        auto r = halfRow("languages", y);
        addText(r, "languages_label", g.get_txt("languages"), 20, labelX, 0, 0, rw - 80 * s);
        if (g.language && g.language->current_id)
            if (auto flag = g.ostrel.pixelImage("gfx/langs/lang_" + *g.language->current_id + ".png")) {
                flag->setScale(s / 2, s / 2);
                // Drawn at s / 2, the flag is moved left by half its drawn width so that its right
                // edge meets rightX: 32 pixels for a picture 64 wide at s = 2.
                flag->x = rightX - flag->width() * s / 4;
                flag->name = "flag";
                r->insert(flag);
            }
        tapRow(r, L.wndItemH / 2, [this] { showLanguages(); });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("cloud", y);
        addText(r, "cloud_label", g.get_txt("cloud_saves"), 20, labelX, 0, 0, rw - 80 * s);
        const bool set = cloud::credentialsSet(g.kavor.settings);
        if (auto icon = g.ostrel.pixelImage(set ? "gfx/cloud.png" : "gfx/cloud_off.png")) {
            icon->setScale(s / 5, s / 5);
            // Half the drawn width again, this time for a picture scaled by s / 5.
            icon->x = rightX - icon->width() * s / 10;
            icon->name = set ? "cloud_on" : "cloud_off";
            r->insert(icon);
            registerControl("cloud_icon", icon);
        }
        tapRow(r, L.wndItemH / 2, [this] { showCloud(); });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("reset", y);
        addText(r, "reset_label", g.get_txt("reset"), 18, 0, -L.wndItemH / 8 + 2 * s);
        addText(r, "reset_hint", g.get_txt("reset_gui_hint"), 16, 0, L.wndItemH / 8 - 2 * s, 0.5, rw - 20 * s);
        tapRow(r, L.wndItemH / 2, [this] { resetLayout(); });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("scrollbar", y);
        addText(r, "scrollbar_label", g.get_txt("scrollbar"), 20, labelX, 0, 0, rw - 80 * s);
        checkBox(r, rightX - 16 * s, 0, js::flag(g.kavor.settings, "scrollbarBol"), 0.95, 0.15);
        tapRow(r, L.wndItemH / 2, [this] {
            Game& gg = game_;
            gg.kavor.settings["scrollbarBol"] = !js::flag(gg.kavor.settings, "scrollbarBol");
            gg.kavor.settingsSave();
            // refresh sizes the rows from the layout and g.rows, so the resize has to come before
            // it.
            gg.resizeHandler();
            refresh();
        });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("big_buttons", y);
        addText(r, "big_buttons_label", g.get_txt("big_buttons"), 20, labelX, 0, 0, rw - 80 * s);
        checkBox(r, rightX - 16 * s, 0, js::text(g.kavor.settings, "gui_sbtns") == "fat/", 0.95, 0.15);
        tapRow(r, L.wndItemH / 2, [this] {
            Game& gg = game_;
            json& st = gg.kavor.settings;
            const bool fat = js::text(st, "gui_sbtns") == "fat/";
            // The text "fat/" is itself the state, and the two numbers must change with it.
            // Turning the switch off restores the values that resetLayout writes.
            st["gui_sbtns"] = fat ? "" : "fat/";
            st["gui_sbtnstw"] = fat ? 32 : 48;
            st["gui_sbtnsoff"] = fat ? -1 : 4;
            st["gui_sbtnsset"] = true;
            gg.kavor.settingsSave();
            gg.resizeHandler();
            // The rebuild clears away the row this action belongs to, so it stays the last step.
            refresh();
        });
        y += L.wndItemH / 2;
    }
    customRow(y);
    {
        auto r = halfRow("credits", y);
        addText(r, "credits_label", g.get_txt("credits"), 20, labelX, 0, 0, rw - 80 * s);
        tapRow(r, L.wndItemH / 2, [this] { showCredits(); });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("rate_me", y);
        addText(r, "rate_me_label", g.get_txt("rate_me"), 20, labelX, 0, 0, rw - 80 * s);
        tapRow(r, L.wndItemH / 2, [this] {
            if (game_.kavor.showRateMeWndEx) game_.kavor.showRateMeWndEx();
        });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("remove_hero", y);
        addText(r, "remove_hero_label", g.get_txt("remove_hero"), 20, labelX, 0, 0, rw - 80 * s);
        tapRow(r, L.wndItemH / 2, [this] { removeHero(); });
        y += L.wndItemH / 2;
    }
    {
        auto r = halfRow("tutorial", y);
        const bool on = tutorial::isOn(g.login);
        // The label tells the state in words, so there is no check box; switchTutorial finds it by
        // this name.
        addText(r, "tutorial_label", g.get_txt(on ? "tutorial_on" : "tutorial_off"), 20, labelX, 0, 0, rw - 30 * s);
        tapRow(r, L.wndItemH / 2, [this] { switchTutorial(); });
        y += L.wndItemH / 2;
    }
    // Comes after the last row, when the content has its full height.
    wnd_->refreshScroll();
}

void ScrOptions::linksRow(double& y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    auto r = fullRow("links", y, 1);
    addText(r, "links_label", g.get_txt("links"), 20, 0, -L.wndItemH / 4);
    const auto entries = links();
    for (size_t i = 0; i < entries.size(); ++i) {
        const OptionsLink link = entries[i];
        auto b = newGroup(r);
        b->name = "link_" + link.id;
        // Spreads the buttons evenly around the centre: three stand at -64, 0 and 64, four at -96,
        // -32, 32 and 96, each times the scale.
        b->setPosition((double(i) - (double(entries.size()) - 1) / 2) * 64 * s, L.wndItemH / 5);
        auto img = g.ostrel.pixelImage("gfx/stores/" + link.id + ".png");
        // These sizes hold when the picture is not available, so the button can still be pressed.
        double bw = 56 * s, bh = 56 * s;
        if (img) {
            img->setScale(s / 2, s / 2);
            b->insert(img);
            bw = img->width() * s / 2;
            bh = img->height() * s / 2;
        }
        std::shared_ptr<Group> tag;
        if (!js::flag(js::ensureObject(g.login, "unlocks"), "urls_" + link.id)) {
            tag = newGroup(b);
            tag->name = "reward";
            tag->setPosition(bw / 4, -bh / 2 + 4 * s);
            auto t = g.makeText("+5", 18 * s);
            // The number ends at the tag's centre and the picture, moved right by half its drawn
            // width, begins there.
            t->anchorX = 1;
            tag->insert(t);
            g.ostrel.addOutline(t);
            if (auto d = g.ostrel.pixelImage(g.mpath + "diamonds.png")) {
                d->setScale(s / 3, s / 3);
                d->x = d->width() * s / 6;
                tag->insert(d);
            }
        }
        auto btn = iniBtn(g, b, bw, bh);
        btn->hint = g.get_txt(link.id);
        registerControl(b->name, b);
        // Weak, so that the action does not keep the tag alive. It is empty from the start when
        // the reward was taken earlier.
        std::weak_ptr<Group> weakTag = tag;
        btn->act = [this, link, weakTag] {
            Game& gg = game_;
            gg.kavor.addStat("linked2", 1);
            if (!link.address.empty() && openAddress) openAddress(link.address);
            auto t = weakTag.lock();
            // A tag still on display means the reward is open. Removing it makes a second tap pay
            // nothing, and the flag in unlocks keeps later rebuilds from showing it again.
            if (t && !t->isRemoved()) {
                gg.addMat("diamonds", 5);
                js::ensureObject(gg.login, "unlocks")["urls_" + link.id] = true;
                t->removeSelf();
                // Saved once both the diamonds and the flag are set, so that neither is stored
                // without the other.
                gg.saveGame("urls");
            }
        };
    }
    y += L.wndItemH;
}

void ScrOptions::layoutRow(double& y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    // Must come before the arrows are built, as they show the numbers it fills in.
    fillLayoutValues();
    auto r = fullRow("layout", y, 1);
    const double rw = g.rows.rowW();
    const double labelX = -rw / 2 + 14 * s, valueX = rw / 2 - 80 * s;
    // The three arrays run in step: the stored key, the caption's text id and the word that
    // stepLayout tells the cases apart by.
    const char* keys[] = {"gui_windows", "gui_scale", "gui_itemheight"};
    const char* labels[] = {"windows", "scale", "height"};
    const char* which[] = {"windows", "scale", "height"};
    for (int i = 0; i < 3; ++i) {
        // The middle line lies on the row's centre and the others equally far above and below, 30
        // pixels for an inner height of 102.
        const double ly = (i - 1) * (L.wndItemH - L.wndInnerH * s) / 3.4;
        addText(r, std::string(labels[i]) + "_label", g.get_txt(labels[i]) + ":", 18, labelX, ly, 0);
        Arrows a = addArrows(r, keys[i], valueX, ly);
        // Shown as a percentage in steps of ten: 1.26 becomes 13 and then 130%. A missing setting
        // counts as 1.
        if (i == 1) a.value->setText(js::numberText(std::round(g.kavor.settingsGet("gui_scale").value_or(1) * 10) * 10) + "%");
        if (i == 2) a.value->setText(js::numberText(js::num(g.login, "gui_itemheight", L.wndItemH)) + "px");
        // Outlined again because setText may have changed the text since addText outlined it.
        g.ostrel.addOutline(a.value);
        const std::string w = which[i];
        if (a.left) a.left->act = [this, w] { stepLayout(w, -1); };
        if (a.right) a.right->act = [this, w] { stepLayout(w, 1); };
    }
    y += L.wndItemH;
}

void ScrOptions::stepLayout(const std::string& which, int dir)
{
    Game& g = game_;
    json& l = g.login;
    if (which == "windows") {
        int n = int(js::num(l, "gui_windows", 4)) + dir;
        // With room for 3 windows a stored 4 becomes 3 whichever arrow is tapped.
        n = std::clamp(n, 1, maxWindows());
        l["gui_windows"] = n;
        // The login record and the setting are kept equal, since addArrows reads the setting first
        // and would go on showing the old number.
        g.kavor.settingsSet("gui_windows", n);
    } else if (which == "scale") {
        // Rounded to one decimal so that repeated steps of 0.1 do not pile up binary rounding
        // errors.
        double sc = std::round((js::num(l, "gui_scale", 1) + 0.1 * dir) * 10) / 10;
        // The item height moves along with the scale: one step up from 1 and 110 gives 1.1 and
        // 120.
        double ih = js::num(l, "gui_itemheight", 110) + 10 * dir;
        l["gui_scale"] = sc;
        l["gui_itemheight"] = ih;
        g.kavor.settingsSet("gui_scale", sc);
        g.kavor.settingsSet("gui_itemheight", ih);
    } else {
        double ih = js::num(l, "gui_itemheight", 110) + 10 * dir;
        l["gui_itemheight"] = ih;
        g.kavor.settingsSet("gui_itemheight", ih);
    }
    g.kavor.settingsSave();
    g.resizeHandler();
    g.saveGame("options");
}

void ScrOptions::resetLayout()
{
    Game& g = game_;
    json& st = g.kavor.settings;
    // The stored keys end in the screen mode, as in "gui_scaletrue", so the values kept for the
    // other mode survive a reset.
    const std::string mode = g.layout.scrOneMode ? "true" : "false";
    for (const char* k : {"gui_windows", "gui_scale", "gui_itemheight"}) {
        // Erased instead of set to a default: fillLayoutValues fills the gap when the layout row
        // is next built.
        g.login.erase(k);
        st.erase(std::string(k) + mode);
    }
    st["gui_sbtns"] = "";
    st["gui_sbtnstw"] = 32;
    st["gui_sbtnsoff"] = -1;
    st["scrollbarBol"] = false;
    st["gui_sbtnsset"] = false;
    g.kavor.settingsSave();
    g.saveGame("options");
    g.resizeHandler();
}

void ScrOptions::customRow(double& y)
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    auto r = fullRow("custom", y, 1.5);
    // Must use the same factor as the fullRow call, because the lines are measured from the row's
    // top at -h / 2 and y moves on by h.
    const double h = L.wndItemH * 1.5;
    const double rw = g.rows.rowW();
    const double labelX = -rw / 2 + 14 * s, valueX = -rw / 2 + 150 * s;
    addText(r, "custom_title", g.get_txt("customization"), 20, 0, -h / 2 + 18 * s);
    const double l1 = -h / 2 + 50 * s, l2 = -h / 2 + 84 * s;
    // The label may reach to 64 * s left of the number, which keeps it clear of the arrow centred
    // at 50 * s. That leaves it 72 * s.
    addText(r, "bg_label", g.get_txt("bg") + ":", 18, labelX, l1, 0, valueX - 64 * s - labelX);
    Arrows bg = addArrows(r, "bg_id", valueX, l1);
    // The login record decides what is shown, with 1 for the background and 6 for the face when it
    // has no number. stepPicture counts from the same defaults.
    bg.value->setText(js::numberText(js::num(g.login, "bg_id", 1)));
    g.ostrel.addOutline(bg.value);
    addText(r, "adviser_label", g.get_txt("adviser") + ":", 18, labelX, l2, 0, valueX - 64 * s - labelX);
    Arrows face = addArrows(r, "face_id", valueX, l2);
    face.value->setText(js::numberText(js::num(g.login, "face_id", 6)));
    g.ostrel.addOutline(face.value);
    if (bg.left) bg.left->act = [this] { stepPicture(true, -1); };
    if (bg.right) bg.right->act = [this] { stepPicture(true, 1); };
    if (face.left) face.left->act = [this] { stepPicture(false, -1); };
    if (face.right) face.right->act = [this] { stepPicture(false, 1); };
    if (auto img = g.ostrel.pixelImage("image/face_" + js::numberText(js::num(g.login, "face_id", 6)) + ".png")) {
        // Half size, or smaller where a narrow row leaves less room right of the arrows.
        const double room = rw / 2 - 6 * s - (valueX + 64 * s);
        double k = s / 2;
        // With 100 pixels of room a picture 400 wide is scaled by 0.25. The floor of 0.1 keeps the
        // scale positive when the room is zero or negative, and the width test avoids dividing by
        // zero.
        if (img->width() > 0 && img->width() * k > room) k = std::max(0.1, room / img->width());
        img->setScale(k, k);
        img->setPosition(rw / 2 - 6 * s - img->width() * k / 2, h / 2 - 6 * s - img->height() * k / 2);
        img->name = "face_preview";
        r->insert(img);
        registerControl("face_preview", img);
    }
    y += h;
}

void ScrOptions::stepPicture(bool background, int dir)
{
    Game& g = game_;
    const char* key = background ? "bg_id" : "face_id";
    const double n = js::num(g.login, key, background ? 1 : 6) + dir;
    const std::string id = js::numberText(n);
    const std::string path = background ? "image/back" + id + ".jpg" : "image/face_" + id + ".png";
    // The numbers stop where the pictures end.
    if (n < 1 || !g.images().exists(path)) return;
    // Reached only when the picture exists, so a refused step leaves the record, the shown number
    // and the save as they were.
    g.login[key] = n;
    if (auto t = text(key)) {
        t->setText(id);
        g.ostrel.addOutline(t);
    }
    if (background) {
        g.face.setBackground(id);
        // Runs after setBackground so that the scale goes to whatever mainBG holds now. Once the
        // game has started, the scale is left alone here.
        if (g.face.mainBG && !g.started()) g.face.mainBG->setScale(1.2 * g.layout.scale, 1.2 * g.layout.scale);
    } else if (auto old = std::dynamic_pointer_cast<Image>(control("face_preview"))) {
        auto img = g.ostrel.pixelImage(path);
        if (img) {
            // The new face takes over the old one's scale and place, so the fitting in customRow
            // is not repeated. The old picture goes only when there is a new one to replace it.
            img->setScale(old->xScale, old->yScale);
            img->setPosition(old->x, old->y);
            img->name = "face_preview";
            if (auto p = old->parent()) p->insert(img);
            old->removeSelf();
            registerControl("face_preview", img);
        }
    }
    g.saveGame("options");
}

void ScrOptions::removeHero()
{
    Game& g = game_;
    Wnd* self = wnd_;
    // Handed to the hero picker below and meant for the hero picked there. It only sets up the
    // confirmation; the removal waits in the callback passed to confirmationRefreshEx.
    auto perform = [this, self](const json& hero) {
        Game& gg = game_;
        if (!gg.confirmationmc) return;
        gg.putScene(gg.confirmationmc, self);
        gg.confirmationmc->offHandler = [this] {
            if (game_.roosmc) game_.roosmc->on();
        };
        // The inner pairs form one object and json::array wraps it, so the price is a list with a
        // single record of 100 money.
        json price = json::array({{{"mtype", "mat"}, {"attr", "money"}, {"val", 100}}});
        // The callback needs its own copy, as hero is a reference that may be gone by the time the
        // player confirms.
        json h = hero;
        if (gg.kavor.confirmationRefreshEx)
            gg.kavor.confirmationRefreshEx(hero, price, [this, h] {
                Game& g3 = game_;
                if (g3.kavor.removeHeroFromRooster) g3.kavor.removeHeroFromRooster(h);
                // The roster changed: it must reach the save file.
                g3.saveGame("remove_hero");
            });
        gg.confirmationmc->on();
        if (gg.kavor.addExtraConfirmation) gg.kavor.addExtraConfirmation("question_sure");
    };
    if (!g.heropickermc) return;
    g.heropickermc->setVisible(false);
    g.putScene(g.heropickermc, self);
    if (g.kavor.openHeroPicker) g.kavor.openHeroPicker(perform, {"not_in_quest"});
}

void ScrOptions::switchTutorial()
{
    Game& g = game_;
    if (tutorial::isOn(g.login)) {
        g.login["tutorial_bol"] = false;
        if (g.tutorials) g.tutorials->hide();
    } else {
        g.login["tutorial_bol"] = true;
        if (g.tutorials) g.tutorials->redraw();
    }
    if (auto t = text("tutorial_label")) {
        // Asks isOn again after the change, so the label follows the state now in the login
        // record.
        t->setText(g.get_txt(tutorial::isOn(g.login) ? "tutorial_on" : "tutorial_off"));
        g.ostrel.addOutline(t);
    }
    g.saveGame("tutorial");
}

} // namespace kv
