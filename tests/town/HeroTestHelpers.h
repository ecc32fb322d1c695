#pragma once
// A played game for the heroes' windows: taps on controls the way a player makes them, and the
// records the windows work on.
#include "core/mainHire.h"
#include "platform/display/Text.h"
#include "support/GameFixture.h"
#include "toolkit/modalBox.h"
#include "toolkit/scrWnd.h"
#include "town/scrBarrack.h"
#include "town/scrHeroPicker.h"
#include "town/scrMercs.h"

#include <functional>
#include <string>
#include <vector>

namespace kvtest {

class HeroesFixture : public GameFixture {
protected:
    // A tap in the middle of a control that is shown on screen.
    void tapObj(const std::shared_ptr<kv::DisplayObject>& obj, const std::string& what)
    {
        ASSERT_TRUE(obj) << what;
        ASSERT_TRUE(obj->visibleInTree()) << what;
        kv::Bounds b = obj->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        ASSERT_TRUE(x > 0 && y > 0 && x < game().layout.W && y < game().layout.H) << what << " is off screen";
        tapAt(x, y);
    }
    void tapLink(const std::string& name)
    {
        auto it = game().links.find(name);
        ASSERT_NE(it, game().links.end()) << name;
        auto obj = it->second.lock();
        scrollIntoView(obj);
        tapObj(obj, name);
    }
    // Scrolls the list that holds obj until obj stands above the bottom menu, as a player's drag
    // would.
    void scrollIntoView(const std::shared_ptr<kv::DisplayObject>& obj)
    {
        if (!obj) return;
        for (const auto& list : game().scrollingList) {
            bool inside = false;
            for (auto p = obj->parent(); p && !inside; p = p->parent()) inside = p == list->group;
            if (!inside) continue;
            // Just far enough to clear the bottom menu's band, so the list's clamp never pulls
            // it back under the finger.
            kv::Bounds b = obj->contentBounds();
            const double bottom = game().layout.H - 100;
            if (b.yMax > bottom) {
                list->setY(list->y() - (b.yMax - bottom));
                frames(3);
            }
            return;
        }
    }
    void tapRow(const std::shared_ptr<kv::DisplayObject>& row, const std::string& what)
    {
        scrollIntoView(row);
        tapObj(row, what);
    }
    json& rooster() { return game().login["rooster"]; }
    // The children of a scroll list with that name.
    static std::vector<std::shared_ptr<kv::Group>> rows(const std::shared_ptr<kv::ScrollList>& list,
                                                        const std::string& name)
    {
        std::vector<std::shared_ptr<kv::Group>> out;
        for (size_t i = 0; i < list->group->numChildren(); ++i)
            if (auto g = std::dynamic_pointer_cast<kv::Group>(list->group->child(i)); g && g->name == name)
                out.push_back(g);
        return out;
    }
    // The first descendant with that name.
    static std::shared_ptr<kv::DisplayObject> find(const std::shared_ptr<kv::Group>& g, const std::string& name)
    {
        for (size_t i = 0; i < g->numChildren(); ++i) {
            auto c = g->child(i);
            if (c->name == name) return c;
            if (auto sub = std::dynamic_pointer_cast<kv::Group>(c))
                if (auto f = find(sub, name)) return f;
        }
        return nullptr;
    }
    static std::string textOf(const std::shared_ptr<kv::DisplayObject>& o)
    {
        auto t = std::dynamic_pointer_cast<kv::Text>(o);
        return t ? t->text() : std::string();
    }
    // A hero record as a save holds it.
    static json heroRec(const std::string& uid, const std::string& nick, double hiredtime, json extra = json::object())
    {
        json h = {{"uid", uid}, {"nick", nick}, {"lvl", 1}, {"xp", 0}, {"hp", 9999}, {"hpmax", 100},
                  {"act", "rest"}, {"slots", json::array()}, {"hiredtime", hiredtime}, {"addon", "dmg:5"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) h[it.key()] = it.value();
        return h;
    }
    // A save of a player who has played a little: money, diamonds and these heroes.
    void writeHeroesSave(const json& heroes, json extra = json::object())
    {
        json s = {{"version", "0.895"}, {"money", 500}, {"diamonds", 10}, {"rooster", heroes}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        writeSave(s);
    }
    json* heroNamed(const std::string& nick)
    {
        for (auto& h : rooster())
            if (h.value("nick", "") == nick) return &h;
        return nullptr;
    }
};

} // namespace kvtest
