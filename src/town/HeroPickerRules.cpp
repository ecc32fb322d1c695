/*
 * Reads a caller's picker rules against one hero at a time and says whether that hero may be
 * chosen. The factory functions fill only the fields their kind needs, and readPickerRules walks
 * the finished list in order. The caller passes the cost callback from one verdict into the next
 * call, so a price found at one candidate stays in force for those after it. pickerCandidates
 * supplies the heroes to walk, as records in place and not copies, which the Hero rule depends on.
 */
#include "town/HeroPickerRules.h"

#include <algorithm>

namespace kv {

// A name outside this list leaves the kind at Unknown, so a misspelt rule filters nobody. Kinds
// that carry data have their own factories below.
PickerRule PickerRule::rule(const std::string& name)
{
    PickerRule r;
    if (name == "casters_not") r.kind = Kind::CastersNot;
    else if (name == "not_slave") r.kind = Kind::NotSlave;
    else if (name == "rest") r.kind = Kind::Rest;
    else if (name == "not_in_quest") r.kind = Kind::NotInQuest;
    else if (name == "procced_if_one") r.kind = Kind::ProccedIfOne;
    return r;
}

PickerRule PickerRule::excludeAddon(std::vector<std::string> addons)
{
    PickerRule r;
    r.kind = Kind::ExcludeAddon;
    r.addons = std::move(addons);
    return r;
}

PickerRule PickerRule::attrNot(std::string attr, json val)
{
    PickerRule r;
    r.kind = Kind::AttrNot;
    r.attr = std::move(attr);
    r.val = std::move(val);
    return r;
}

// Only the address is kept, so the record must stay where it is for as long as the rule is used.
PickerRule PickerRule::heroRule(const json* hero)
{
    PickerRule r;
    r.kind = Kind::Hero;
    r.hero = hero;
    return r;
}

// Anything but an array becomes an empty list, which offers no candidates and does not fall back
// to the roster. The shared pointer lets copies of the rule hand out the same records.
PickerRule PickerRule::listRule(json heroes)
{
    PickerRule r;
    r.kind = Kind::List;
    r.list = std::make_shared<json>(heroes.is_array() ? std::move(heroes) : json::array());
    return r;
}

PickerRule PickerRule::cost(std::function<double(const json&)> f)
{
    PickerRule r;
    r.kind = Kind::CostCallback;
    r.costcallback = std::move(f);
    return r;
}

namespace {

// A field compared with a rule's value: a missing field equals false and null (so "slave"
// true keeps only slaves, and false keeps everyone else).
bool fieldEquals(const json& hero, const std::string& attr, const json& val)
{
    const json* f = js::get(hero, attr);
    if (!f || f->is_null()) return val.is_null() || (val.is_boolean() && !val.get<bool>());
    if (f->is_number() && val.is_number()) return f->get<double>() == val.get<double>();
    return *f == val;
}

} // namespace

PickerVerdict readPickerRules(const PickerRules& rules, const json& hero, std::function<double(const json&)> costSoFar)
{
    PickerVerdict v;
    v.costcallback = std::move(costSoFar);
    const std::string act = js::text(hero, "act");
    for (const auto& r : rules) {
        bool drop = false;
        switch (r.kind) {
        case PickerRule::Kind::ExcludeAddon: {
            const json* a = js::get(hero, "addon");
            // Sets keep directly instead of drop, so later rules can still set proccedIfOne or the
            // cost callback even though this hero is out.
            if (a && a->is_string() &&
                std::find(r.addons.begin(), r.addons.end(), a->get<std::string>()) != r.addons.end())
                v.keep = false;
            break;
        }
        case PickerRule::Kind::AttrNot: drop = !fieldEquals(hero, r.attr, r.val); break;
        case PickerRule::Kind::CastersNot: {
            double c = js::num(hero, "class", 0);
            drop = c == 1 || c == 2;
            break;
        }
        case PickerRule::Kind::NotSlave: drop = js::flag(hero, "slave"); break;
        case PickerRule::Kind::Rest: drop = act != "rest"; break;
        case PickerRule::Kind::NotInQuest: drop = act == "quest" || act == "outland"; break;
        case PickerRule::Kind::ProccedIfOne: v.proccedIfOne = true; break;
        // Compares addresses, not contents: an equal copy of the hero passes, and a null pointer
        // drops nobody.
        case PickerRule::Kind::Hero: drop = r.hero && r.hero == &hero; break;
        case PickerRule::Kind::CostCallback:
            if (r.costcallback) v.costcallback = r.costcallback;
            break;
        case PickerRule::Kind::List:
        case PickerRule::Kind::Unknown: break;
        }
        // Rules after this one go unread for the hero, so a cost rule placed behind a dropping
        // rule takes effect only from the first hero that reaches it.
        if (drop) {
            v.keep = false;
            return v;
        }
    }
    return v;
}

json* pickerCandidates(const PickerRules& rules, json& login)
{
    // A List rule counts only in first place. The pointer returned belongs to the rule, so it is
    // good only while some copy of that rule lives.
    if (!rules.empty() && rules.front().kind == PickerRule::Kind::List && rules.front().list)
        return rules.front().list.get();
    json* r = js::list(login, "rooster");
    return r && r->is_array() ? r : nullptr;
}

} // namespace kv
