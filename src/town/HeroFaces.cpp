/*
 * Turns hero records into what a row shows, a face, a tinted hair layer and a cleaned name, and
 * finds the record behind a row again. addHeroAvatar builds the avatar that addHairLayer then
 * draws on, so it comes first. A key from heroKey is matched field by field against the roster.
 * Types without a hair picture are remembered in `game.rows.hmissing`, shared by all rows.
 */
#include "town/HeroFaces.h"

#include "core/Game.h"
#include "core/mainRows.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "toolkit/ostrelShaderMulti.h"
#include "town/HeroStats.h"

namespace kv {

std::string heroFacePath(Game& game, const std::string& uid)
{
    // The uid becomes part of a file path, so anything but a plain name goes straight to the empty
    // face.
    if (isPlainName(uid)) {
        std::string path = game.fpath + uid + ".png";
        if (game.images().exists(path)) return path;
    }
    return game.fpath + "_empty.png";
}

std::shared_ptr<RowAvatar> addHeroAvatar(Game& game, const std::shared_ptr<Group>& row, const std::string& uid)
{
    return game.rows.addAvatar(row, heroFacePath(game, uid));
}

void addHairLayer(Game& game, RowAvatar& avatar, json& hero, bool create, double hueRange)
{
    const std::string uid = js::text(hero, "uid");
    auto& missing = game.rows.hmissing;
    if (!isPlainName(uid) || missing.count(uid) || !avatar.picture) return;
    const std::string path = game.fpath + uid + "_hair.png";
    if (!game.images().exists(path)) {
        missing.insert(uid);
        return;
    }
    const json* hair = js::get(hero, "hair");
    if (!hair || !hair->is_array()) {
        if (!create) return;
        // The new tint is stored in the hero's record before the image loads, so later calls reuse
        // it even if this one draws nothing.
        hero["hair"] = drawHair(game.random(), hueRange);
    }
    auto img = game.ostrel.pixelImage(path);
    if (!img) return;
    const double s = game.layout.scale;
    img->setScale(2 * s, 2 * s);
    img->setPosition(avatar.picture->x, avatar.picture->y);
    applyHairTint(game.fillEffects, *img, hero["hair"]);
    // Over the face, under the level badge.
    avatar.view->insert(img);
    // The badge is raised after the hair goes in, rectangle first and text second, so that the
    // text ends up on top.
    if (avatar.lvl().rect) avatar.lvl().rect->toFront();
    if (avatar.lvl().text) avatar.lvl().text->toFront();
}

std::string displayNick(const json& hero)
{
    const std::string in = js::text(hero, "nick");
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < in.size() && chars < 40;) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the sequence length: 0xE2 >> 4 is 14, so 3 bytes. Zero marks a byte
        // that cannot start a character.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) >> 6) == 2;
        if (ok && len == 1 && c < 0x20) ok = false; // control characters
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            // Skips one byte only, so reading resumes at the next one: 0xC3 followed by "a"
            // becomes "?a".
            out += '?';
            ++i;
        }
        ++chars;
    }
    return out;
}

json heroKey(const json& hero)
{
    return json{{"uid", js::text(hero, "uid")}, {"nick", js::text(hero, "nick")}, {"hiredtime", js::num(hero, "hiredtime")}};
}

// The first record matching in all three fields wins. The pointer leads into the list, so use it
// before the list is sorted or grows.
json* findHeroByKey(json& list, const json& key)
{
    if (!list.is_array()) return nullptr;
    const std::string uid = js::text(key, "uid"), nick = js::text(key, "nick");
    const double t = js::num(key, "hiredtime");
    for (auto& h : list)
        if (h.is_object() && js::text(h, "uid") == uid && js::text(h, "nick") == nick && js::num(h, "hiredtime") == t)
            return &h;
    return nullptr;
}

json* findHeroInRooster(Game& game, const json& key)
{
    json* r = js::list(game.login, "rooster");
    return r ? findHeroByKey(*r, key) : nullptr;
}

} // namespace kv
