// The options window's sub-lists: the languages, the cloud-save panel and the credits. Each
// replaces the main list until the window is rebuilt; a right-click returns to the main list.
#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/ostrelDraw.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"
#include "toolkit/ostrelLang.h"
#include "toolkit/scrCredits.h"
#include "toolkit/scrOptions.h"
#include "toolkit/scrOptionsCloud.h"
#include "toolkit/scrWnd.h"

#include <algorithm>
#include <cmath>

namespace kv {

// Common first step of the three sub-lists, to be called before any row is added. Emptying the
// name tables together with the group keeps lookups by name from finding rows of the list just
// removed. The title also becomes the value of list(), so it must stay one of the names documented
// there.
void ScrOptions::beginSubList(const std::string& title)
{
    cleanGroup(scroll_->group);
    rows_.clear();
    controls_.clear();
    list_ = title;
    wnd_->onClose = [this] {
        refresh();
        return true;
    };
    wnd_->addTitle(title);
}

std::shared_ptr<Group> ScrOptions::subRow(const std::string& name, double y)
{
    return halfRow(name, y);
}

// ---- Languages ------------------------------------------------------------------------------------

void ScrOptions::showLanguages()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    beginSubList("languages");
    // Without a language object the window keeps its title and an empty list.
    if (!g.language) return;
    auto flags = g.language->showList(0, 0, 0, 0, s, [this] { game_.resizeHandler(); });
    const double rw = g.rows.rowW();
    double y = L.wndTitleY + L.wndTitleD;
    for (const auto& lang : g.language->getList()) {
        auto r = subRow("lang_" + lang.id, y);
        std::shared_ptr<Btn> flagBtn = lang.btn;
        if (auto flag = lang.mc.lock()) {
            // The flag only carries the language's action; the row shows its own picture of it.
            r->insert(flag);
            flag->setPosition(-rw / 2 + 30 * s, 0);
            flag->isVisible = false;
            if (flagBtn) flagBtn->disabled = true;
        }
        double labelX = -rw / 2 + 14 * s;
        if (auto pic = g.ostrel.pixelImage("gfx/langs/lang_" + lang.id + ".png")) {
            pic->setScale(s / 2, s / 2);
            // The picture is drawn at half size, so a quarter of its width is half of what is
            // seen. With s = 1 and a width of 40 it covers 12 to 32 from the row's left edge, its
            // centre is at 22 and the label starts at 42.
            pic->x = -rw / 2 + 12 * s + pic->width() * s / 4;
            pic->name = "flag";
            r->insert(pic);
            labelX = pic->x + pic->width() * s / 4 + 10 * s;
        }
        // A language without an entry in lang_names is listed under its id.
        auto it = g.language->lang_names.find(lang.id);
        addText(r, "lang_name_" + lang.id, it != g.language->lang_names.end() ? it->second : lang.id, 20, labelX, 0, 0);
        addText(r, "lang_id_" + lang.id, lang.id, 18, rw / 2 - 14 * s, 0, 1);
        auto b = iniBtn(g, r, rw, L.wndItemH / 2, r->child(0));
        // Held weakly, so the row's handler does not keep the flag's button alive.
        std::weak_ptr<Btn> weakFlag = flagBtn;
        // The flag's own action runs first, by a direct call that its disabled state does not
        // stop. The quest rows are dropped and refreshed only afterwards, so they are redone once
        // the language action has run. The lines after the action use the local gg and no
        // captures.
        b->act = [this, weakFlag] {
            Game& gg = game_;
            if (auto f = weakFlag.lock(); f && f->act) f->act();
            if (gg.kavor.dropQuestTempRows) gg.kavor.dropQuestTempRows();
            if (gg.questsmc) gg.questsmc->ifRefresh();
        };
        y += L.wndItemH / 2;
    }
    // Must stay after the loop, when the rows have already taken in the flags they use.
    if (flags) flags->removeSelf();
    wnd_->refreshScroll();
}

// ---- Cloud saves ----------------------------------------------------------------------------------

bool ScrOptions::check_input()
{
    // Checks the name before the PIN and stops at the first refusal, so with the name "Anna" (4
    // bytes) only the name turns red and the PIN keeps its colour. Settings are written only when
    // both pass, so a valid name is not stored beside a refused PIN.
    Game& g = game_;
    auto nameT = text("name_value"), pinT = text("pin_value");
    // The value texts exist only while the cloud panel is listed; without them the check still
    // works and just colours nothing.
    auto mark = [&](const std::shared_ptr<Text>& t, bool bad) {
        if (!t) return;
        if (bad) {
            t->setFillColor(1, 0.25f, 0.2f);
            flash(t);
        } else {
            t->setFillColor(1, 1, 1);
        }
    };
    if (cloud::nameRefused(shownName_)) {
        mark(nameT, true);
        return true;
    }
    mark(nameT, false);
    if (cloud::pinRefused(shownPin_)) {
        mark(pinT, true);
        return true;
    }
    mark(pinT, false);
    g.kavor.settings["playerName"] = shownName_;
    g.kavor.settings["playerPIN"] = shownPin_;
    g.kavor.settingsSave();
    return false;
}

void ScrOptions::flash(const std::shared_ptr<Text>& t)
{
    // Bright three times within about two thirds of a second, fading out quickly each time.
    std::weak_ptr<Text> weak = t;
    auto& timers = game_.runtime().timers;
    for (double start : {0.0, 200.0, 250.0, 450.0})
        for (int i = 0; i <= 4; ++i) {
            // Brightness falls as a square: 1, 0.5625, 0.25, 0.0625, 0, in steps of 50 ms. The
            // fade begun at 200 ms runs into the one begun at 250 ms, and the last step of all
            // comes at 450 + 200 = 650 ms.
            const double v = (1 - i / 4.0) * (1 - i / 4.0);
            // The text can be gone before its timers fire, hence the weak pointer and the
            // isRemoved test. Each step removes the previous brightness before adding its own, so
            // levels do not pile up, and the step with 0 leaves the text plain.
            timers.after(start + i * 50, [this, weak, v] {
                auto tx = weak.lock();
                if (!tx || tx->isRemoved()) return;
                game_.ostrel.removeBrightness(tx);
                if (v > 0) game_.ostrel.addBrightness(tx, v);
            });
        }
}

void ScrOptions::showCloud()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    beginSubList("cloud_saves");
    // Reloaded from the settings at each opening, so an entry that was typed but refused is
    // forgotten once the panel is built again.
    shownName_ = cloud::shownName(g.kavor.settings);
    shownPin_ = cloud::shownPin(g.kavor.settings);
    const double rw = g.rows.rowW();
    const double labelX = -rw / 2 + 14 * s, rightX = rw / 2 - 14 * s;
    double y = L.wndTitleY + L.wndTitleD;

    // Adds one input row at y and moves y down by half an item, so the order of the calls is the
    // order on screen.
    auto field = [&](const std::string& name, const std::string& label, bool pin) {
        auto r = subRow(name, y);
        addText(r, name + "_label", g.get_txt(label) + ":", 20, labelX, 0, 0);
        const std::string shown = pin ? std::string(cloud::codePoints(shownPin_), '*') : shownName_;
        addText(r, name + "_value", shown, 20, rightX, 0, 1);
        auto b = iniBtn(g, r, rw, L.wndItemH / 2, r->child(0));
        // The handler belongs to a button in this row; a strong pointer here would make the row
        // keep itself alive.
        std::weak_ptr<Group> weakRow = r;
        b->act = [this, weakRow, pin] {
            auto row = weakRow.lock();
            if (!row) return;
            Game& gg = game_;
            const Layout& l = gg.layout;
            // Closes an input still open from the other field, so one is open at a time.
            if (wnd_->nativetxt) wnd_->nativetxt->removeMe();
            Point p = row->localToContent(0, 0);
            // The input is placed relative to the window: a row at content y 420 in a window at y
            // 200 gives 220.
            const double rx = p.x - wnd_->x(), ry = p.y - wnd_->y();
            auto nt = wnd_->newNativeText(rx, ry, gg.rows.rowW() - 4 * l.scale, l.wndItemH / 2 - 4 * l.scale,
                                          [this, pin](const std::string& entered) {
                                              // The entry is kept and shown before it is judged,
                                              // because check_input reads both fields from
                                              // shownName_ and shownPin_. A refused entry
                                              // therefore stays visible for correction but does
                                              // not reach the settings.
                                              if (pin) setCloudPin(entered);
                                              else setCloudName(entered);
                                              auto t = text(pin ? "pin_value" : "name_value");
                                              if (t) {
                                                  t->setText(pin ? std::string(cloud::codePoints(entered), '*')
                                                                 : entered);
                                                  game_.ostrel.addOutline(t);
                                              }
                                              check_input();
                                          });
            nt->setText(pin ? shownPin_ : shownName_);
            if (pin) {
                nt->setInputType(TextField::InputType::number);
                nt->field().setMasked(true);
            }
            nt->focus();
        };
        y += L.wndItemH / 2;
    };
    field("name", "login", false);
    field("pin", "pin", true);

    // This row is a full item high: the check box sits in the upper half at -h/4, the two buttons
    // in the lower half.
    auto r = fullRow("autosave", y, 1);
    const double h = L.wndItemH;
    addText(r, "autosave_label", g.get_txt("cloud_auto_save"), 18, labelX, -h / 4, 0, rw - 70 * s);
    auto box = checkBox(r, rightX - 16 * s, -h / 4, js::truthy(g.kavor.settings, "cloudautosave"), 0.9, 0.25);
    auto bb = iniBtn(g, box, 40 * s, 40 * s);
    // Reads the setting at each click instead of remembering it, and saves at once. The two alphas
    // must match those given to checkBox above, or the mark would look different after a click
    // than after a rebuild.
    bb->act = [this] {
        Game& gg = game_;
        const bool on = !js::truthy(gg.kavor.settings, "cloudautosave");
        gg.kavor.settings["cloudautosave"] = on;
        gg.kavor.settingsSave();
        if (auto top = control("autosave_check"))
            top->alpha = on ? 0.9 : 0.25;
    };
    for (const auto& c : box->children())
        if (c->name == "check_top") registerControl("autosave_check", c);
    registerControl("autosave_box", box);
    // Two buttons share the inner width with a gap of 8, each at most 120 wide. With s = 1, wndW
    // 240 and wndInnerW 10 each gets (240 - 20 - 8) / 2 = 106; a window 300 wide would give 136
    // and is capped at 120.
    const double bw = std::min((L.wndW - 2 * L.wndInnerW * s - 8 * s) / 2, 120 * s), bh = 40 * s;
    auto button = [&](const std::string& name, const std::string& kind, double x, std::function<void()> act) {
        auto b = newGroup(r);
        b->name = name;
        b->setPosition(x, h / 4 - 2 * s);
        g.ostrel.add_bg(b, kind, bw, bh, true);
        addText(b, "", g.get_txt(name), 20, 0, 0);
        auto btn = iniBtn(g, b, bw, bh);
        btn->act = std::move(act);
        registerControl(name, b);
    };
    // check_input comes first because it also stores the credentials; when it refuses, or there is
    // no cloud object, no save is started. The load button follows the same rule.
    button("sync", "kv_btn1_green", -bw / 2 - 4 * s, [this] {
        if (!check_input() && game_.mainCloud) game_.mainCloud->saveCloud();
    });
    button("load", "kv_btn1_teal", bw / 2 + 4 * s, [this] {
        if (!check_input() && game_.mainCloud) game_.mainCloud->loadCloud();
    });
    y += h;
    auto hint = g.makeText(g.get_txt("cloud_input_hint"), 14 * s, rw, TextAlign::Center);
    hint->name = "cloud_input_hint";
    hint->anchorY = 0;
    hint->setPosition(-g.rows.scrollbarW() / 2, y + 6 * s);
    // Part of the scrolled group, so the hint moves with the rows; the scroll is refreshed only
    // after it is in place.
    scroll_->group->insert(hint);
    g.ostrel.addOutline(hint);
    wnd_->refreshScroll();
}

// ---- Credits --------------------------------------------------------------------------------------

void ScrOptions::showCredits()
{
    Game& g = game_;
    const Layout& L = g.layout;
    const double s = L.scale;
    beginSubList("credits");
    const double rw = g.rows.rowW();
    double y = L.wndTitleY + L.wndTitleD + L.wndItemH / 10;
    const auto entries = creditEntries(g.addresses());
    // Row and text names count from 1, so the first entry is "credit1".
    for (size_t i = 0; i < entries.size(); ++i) {
        const CreditEntry e = entries[i];
        auto r = subRow("credit" + std::to_string(i + 1), y);
        auto cap = addText(r, "credit_caption" + std::to_string(i + 1), e.caption, 16, 0, -10 * s, 0.5, rw - 12 * s);
        addText(r, "credit_name" + std::to_string(i + 1), e.name, 16, 0, 10 * s, 0.5, rw - 12 * s);
        cap->setFillColor(0.98f, 0.85f, 0.4f);
        if (!e.address.empty()) {
            auto b = iniBtn(g, r, rw, L.wndItemH / 2, r->child(0));
            // The address is copied into the handler, since the entries are gone when this method
            // returns. Entries without an address get no button, and a click does nothing while
            // openAddress is unset.
            b->act = [this, address = e.address] {
                if (openAddress) openAddress(address);
            };
        }
        y += L.wndItemH / 2;
    }
    wnd_->refreshScroll();
}

} // namespace kv
