/*
 * Shows the screen of other games and supplies their banners and store links, all from one parsed
 * list, `list_`. loadMoreGamesXML() fills the list from the cache, the network or the bundled
 * file; open() then builds tiles, texts and buttons from it. Taps and keys lead to select(),
 * openLink() or close(). close() sets `dead_`, which silences late icon downloads and input until
 * open() clears it, while `alive_` guards callbacks against a destroyed object.
 */
#include "online/moreZerizuDoriv/ScreenMore.h"

#include "core/Game.h"
#include "online/moreZerizuDoriv/moreGamesList.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"

#include <algorithm>
#include <ctime>

namespace kv::more {

namespace {

constexpr const char* kFolder = "moreZerizuDoriv/image/";

std::shared_ptr<Image> picture(Game& game, const std::string& name, double w, double h)
{
    return Image::make(game.images(), std::string(kFolder) + name, w, h);
}

// Shrinks a text a point at a time until it is no wider than w (not below minSize).
void shrinkToWidth(Text& t, double w, double minSize)
{
    while (t.width() > w && t.size() > minSize) t.setSize(t.size() - 1);
}

// An element with empty text counts as missing, so select() moves on to its fallback text.
const XmlElement* childText(const XmlElement& e, const std::string& name)
{
    const XmlElement* c = e.child(name);
    return c && !c->text.empty() ? c : nullptr;
}

} // namespace

ScreenMore::ScreenMore(Game& game) : game_(game)
{
    // The default opener can be replaced from outside. It captures the game and not this object.
    openUrl = [&game](const std::string& url) { return game.system().openUrl(url); };
}

ScreenMore::~ScreenMore()
{
    *alive_ = false;
    stopSpins();
    pointer_.reset();
    // The slot is emptied and not erased: `keyListener_` is a position in a shared list, and
    // erasing would shift the listeners behind it.
    if (hasKeyListener_ && keyListener_ < game_.inputListeners.size()) game_.inputListeners[keyListener_] = nullptr;
    // Cleared only while it still points to this screen, so a window opened since then is left
    // alone.
    if (group_ && game_.mainGroup.wnd.lock() == group_) game_.mainGroup.wnd.reset();
    if (group_) group_->removeSelf();
}

ScreenMore::Date ScreenMore::today() const
{
    std::time_t t = static_cast<std::time_t>(game_.getSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_yday from 0, so 1 January 2024 in local time gives 2024 and
    // 1.
    return {double(tm.tm_year + 1900), double(tm.tm_yday + 1)};
}

void ScreenMore::loadMoreGamesXML(const std::string& address)
{
    Files& files = game_.files();
    auto dateText = files.readDoc("moredate");
    // A missing or unreadable date is treated like an expired one and leads to a download.
    auto date = dateText ? js::parse(*dateText) : std::nullopt;
    Date now = today();
    if (!date || !date->is_object() ||
        cacheExpired(js::num(*date, "year"), js::num(*date, "yday"), now.year, now.day)) {
        download(address);
        return;
    }
    auto cached = files.readDoc("morexml");
    if (!cached) {
        download(address);
        return;
    }
    // The cache holds the list as JSON, as download() writes it. Text that does not start with a
    // brace, or does not convert, leaves `list_` as it was.
    if (!cached->empty() && (*cached)[0] == '{')
        if (auto j = js::parse(*cached))
            if (auto l = fromJson(*j)) list_ = std::move(l);
    if (ads_xml_set && list_) ads_xml_set(*list_);
}

void ScreenMore::download(const std::string& address)
{
    std::string url = address;
    // An empty address means the default list on the game's web server; if that is not configured
    // either, the bundled list is used.
    if (url.empty() && !game_.addresses().webServer.empty())
        url = game_.addresses().webServer + "moreigames/moregames.xml";
    if (url.empty()) {
        loadOffline();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    game_.http().request(HttpRequest("GET", url), [this, alive](const HttpResponse& r) {
        if (alive.expired()) return;
        // A failed request, a status of 400 or more and a body that does not parse all end in the
        // bundled list.
        auto parsed = r.failed || r.status >= 400 ? std::nullopt : xml::parse(r.body);
        if (!parsed) {
            loadOffline();
            return;
        }
        list_ = std::move(parsed);
        Date d = today();
        // The date and the list are written only after a good download. The offline path writes
        // neither, so a failure does not count as a fresh cache.
        game_.files().writeDoc("moredate", json{{"year", d.year}, {"yday", d.day}}.dump());
        game_.files().writeDoc("morexml", js::dump(toJson(*list_)));
    });
}

void ScreenMore::loadOffline()
{
    // Without the bundled resource the list stays as it was.
    if (auto text = game_.files().readRes("moreZerizuDoriv/moregames.xml")) list_ = xml::parse(*text);
}

std::optional<std::string> ScreenMore::getURL(const std::string& name) const
{
    if (!list_) return std::nullopt;
    LinkTarget t{game_.build.optionsBuild, game_.build.options_steam};
    for (const XmlElement* e : entries(*list_))
        if (e->attrOr("name") == name) return storeLink(*e, t);
    return std::nullopt;
}

void ScreenMore::openLink(const std::string& link)
{
    // Tiles, the get-it button, the console key and banners all open their links through here, so
    // this one check covers them.
    if (!linkAllowed(link, storeSchemes)) {
        game_.print("more games: link refused");
        return;
    }
    if (openUrl) openUrl(link);
}

std::shared_ptr<ItemBanner> ScreenMore::getBanner(const std::shared_ptr<Group>& target)
{
    if (!list_) return nullptr;
    LinkTarget t{game_.build.optionsBuild, game_.build.options_steam};
    std::vector<std::pair<const XmlElement*, std::string>> candidates;
    for (const XmlElement* e : entries(*list_)) {
        // The running game does not advertise itself, and an entry without a banner picture cannot
        // be shown.
        if (e->attrOr("name") == game_.addresses().gameName || e->attrOr("banner").empty()) continue;
        if (auto link = storeLink(*e, t)) candidates.emplace_back(e, *link);
    }
    if (candidates.empty()) return nullptr;
    // The random number times the count, cut to a whole number, is the index: 0.7 with 3
    // candidates gives 2.1 and picks the last. The min keeps the index in range should the product
    // reach the count.
    size_t pick = std::min(candidates.size() - 1, size_t(game_.random().uniform() * double(candidates.size())));
    auto [entry, link] = candidates[pick];
    std::weak_ptr<bool> alive = alive_;
    // The banner may outlive this screen, so its tap first checks that the screen still exists.
    auto banner = std::make_shared<ItemBanner>(game_, entry->attrOr("banner"), link, [this, alive](const std::string& l) {
        if (!alive.expired()) openLink(l);
        return true;
    });
    const double W = game_.layout.W;
    // A width of 1700 gives scale 2, 700 gives 0.5, 850 gives 0.75 and 1000 gives 1.
    double s = W > 1600 ? 2 : W < 800 ? 0.5 : W < 900 ? 0.75 : 1;
    banner->view->setScale(s, s);
    // 45 is half the frame's height of 90, so the scaled banner rests on the lower edge of the
    // layout.
    banner->view->setPosition(W / 2, game_.layout.H - 45 * s);
    if (target) target->insert(banner->view);
    return banner;
}

std::shared_ptr<Group> ScreenMore::open()
{
    more_games_looked = true;
    dead_ = false;
    // Opening again starts from nothing: the previous group, its icon timers, tiles, buttons and
    // selection all go before the new ones are built.
    if (group_) group_->removeSelf();
    stopSpins();
    tiles_.clear();
    buttons_.clear();
    selected_ = shown_ = -1;
    if (game_.removeHint) game_.removeHint("map");

    const Layout& L = game_.layout;
    const double W = L._W, H = L._H, sg = game_.ostrel.scaleGraphics;
    const bool console = game_.build.options_console;
    group_ = Group::make();
    group_->name = "more";
    game_.mainGroup.view->insert(group_);
    // Registers the screen as the current window; close() and the destructor compare against this
    // before clearing it.
    game_.mainGroup.wnd = group_;

    auto bg = Rect::make(W / 2, H / 2, W, H);
    bg->setFillColor(0.07f, 0.06f, 0.09f);
    group_->insert(bg);
    const double topH = 40 * sg, botH = 150 * sg;
    if (auto up = picture(game_, "bgBorderUp.png", W, topH)) {
        up->setPosition(W / 2, topH / 2);
        group_->insert(up);
    }
    if (auto logo = picture(game_, "logoZerizudoriv.png", 96 * sg, 32 * sg)) {
        logo->setPosition(W - 56 * sg, topH / 2);
        group_->insert(logo);
    }
    if (auto down = picture(game_, "bgBorder.png", W, botH)) {
        down->setPosition(W / 2, H - botH / 2);
        group_->insert(down);
    }
    titleText = game_.makeText(game_.get_txt("more_games"), 20 * sg, 0, TextAlign::Center);
    titleText->setFillColor(1, 0.86f, 0.4f);
    titleText->setPosition(W / 2, topH / 2);
    group_->insert(titleText);
    // A downloaded list reaches the hook here, since the download's answer only stores it.
    if (list_ && ads_xml_set) ads_xml_set(*list_);

    // The tiles.
    std::vector<const XmlElement*> all = list_ ? entries(*list_) : std::vector<const XmlElement*>{};
    auto order = tileOrder(all.size(), [this] { return game_.random().uniform() < 0.5; });
    LinkTarget target{game_.build.optionsBuild, game_.build.options_steam};
    const int most = maxTiles(W, sg);
    auto row = Group::make();
    group_->insert(row);
    for (size_t idx : order) {
        // The limit counts tiles actually made, so entries skipped below for their name or a
        // missing link do not use up a place.
        if (int(tiles_.size()) >= most) break;
        const XmlElement* e = all[idx];
        if (e->attrOr("name") == game_.addresses().gameName) continue;
        auto link = tileLink(*e, target);
        if (!link) continue;
        Tile t;
        t.entry = e;
        t.link = *link;
        t.view = Group::make();
        t.view->name = "more_tile" + std::to_string(tiles_.size());
        row->insert(t.view);
        if (auto hl = picture(game_, "bgSelectGames.png", 100 * sg, 100 * sg)) {
            hl->alpha = 0;
            hl->name = "highlight";
            t.view->insert(hl);
        }
        auto holder = Group::make();
        t.view->insert(holder);
        tileIcon(t, holder);
        t.name = game_.makeText(e->attrOr("name"), 12 * sg, 0, TextAlign::Center);
        t.name->setFillColor(1, 1, 1);
        t.name->setPosition(0, 58 * sg);
        // Tiles stand 100 units apart, so a name held to 98 does not run into its neighbour,
        // unless it is still wider at size 5.
        shrinkToWidth(*t.name, 98 * sg, 5);
        t.view->insert(t.name);
        // Only the first tile gets the badge; the test works because the tile is added to `tiles_`
        // at the end of the loop.
        if (tiles_.empty())
            if (auto badge = picture(game_, "new.png", 36 * sg, 18 * sg)) {
                badge->setPosition(36 * sg, -42 * sg);
                t.view->insert(badge);
            }
        auto btn = std::make_shared<MoreBtn>();
        btn->obj = t.view;
        btn->w = btn->h = 100 * sg;
        // Taken before the tile is added, so it equals the position the tile is about to get.
        const int i = int(tiles_.size());
        btn->act = [this, i] { actTile(i); };
        // The handlers look the text and the group up when the pointer moves and do nothing once
        // these are gone.
        std::weak_ptr<Text> nameWeak = t.name;
        std::weak_ptr<Group> viewWeak = t.view;
        btn->onOver = [this, nameWeak, viewWeak, console] {
            if (auto n = nameWeak.lock()) n->setFillColor(1, 0.86f, 0.4f);
            // Only console builds fade the highlight in; elsewhere just the name changes colour.
            if (auto v = viewWeak.lock(); v && console)
                for (auto& c : v->children())
                    if (c->name == "highlight") {
                        TransitionOptions o;
                        o.time = 180;
                        game_.runtime().transitions.to(c, {{"alpha", 1}}, o);
                    }
        };
        btn->onOut = [this, nameWeak, viewWeak, console] {
            if (auto n = nameWeak.lock()) n->setFillColor(1, 1, 1);
            if (auto v = viewWeak.lock(); v && console)
                for (auto& c : v->children())
                    if (c->name == "highlight") {
                        TransitionOptions o;
                        o.time = 180;
                        game_.runtime().transitions.to(c, {{"alpha", 0}}, o);
                    }
        };
        t.btn = btn;
        buttons_.push_back(btn);
        tiles_.push_back(std::move(t));
    }
    const double n = double(tiles_.size());
    // Centres the row on the screen: 3 tiles at scale 1 stand at -100, 0 and 100 from the middle,
    // 4 tiles at -150, -50, 50 and 150.
    for (size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i].view->setPosition(W / 2 + (double(i) - (n - 1) / 2) * 100 * sg, H - botH / 2 - 8 * sg);

    shortText = game_.makeText("", 18 * sg, 0, TextAlign::Center);
    shortText->setFillColor(1, 0.86f, 0.4f);
    shortText->setPosition(W / 2, topH + 40 * sg);
    group_->insert(shortText);
    bodyText = game_.makeText("", 14 * sg, W - 60 * sg, TextAlign::Center);
    bodyText->setFillColor(0.92f, 0.9f, 0.86f);
    group_->insert(bodyText);
    if (auto m = picture(game_, "bgSelectGames.png", 100 * sg, 8 * sg)) {
        marker_ = m;
        // Stays hidden until select() places it, so a screen without tiles does not show it.
        marker_->isVisible = false;
        group_->insert(marker_);
    }
    if (!tiles_.empty()) {
        // Needs the two texts and the marker to exist and the tiles to be in position, because it
        // fills the texts and places the marker from the tile's coordinates.
        select(0);
        // Outside console builds the first game's texts show, but a first tap only selects it.
        if (!console) selected_ = -1;
    } else {
        comingSoon = game_.makeText("COMING SOON!", 24 * sg, 0, TextAlign::Center);
        comingSoon->setFillColor(1, 1, 1);
        comingSoon->setPosition(W / 2, topH + 40 * sg);
        group_->insert(comingSoon);
    }

    // Back and get-it buttons.
    auto back = Group::make();
    back->name = "more_back";
    back->setPosition(40 * sg, topH / 2);
    group_->insert(back);
    if (auto img = picture(game_, "btnBack.png", 64 * sg, 28 * sg)) back->insert(img);
    if (console) {
        auto red = Image::make(game_.images(), "gfx/console/" + std::string(game_.mainGroup.jtype) + "/red.png",
                               20 * sg, 20 * sg);
        if (red) {
            red->setPosition(40 * sg, 0);
            back->insert(red);
        }
    } else {
        auto label = game_.makeText(game_.get_txt("back"), 12 * sg, 0, TextAlign::Center);
        label->setFillColor(1, 1, 1);
        shrinkToWidth(*label, 46 * sg, 5);
        back->insert(label);
    }
    backBtn = std::make_shared<MoreBtn>();
    backBtn->obj = back;
    backBtn->w = 64 * sg;
    backBtn->h = 28 * sg;
    backBtn->act = [this] { close(); };
    buttons_.push_back(backBtn);
    if (!console) {
        auto get = Group::make();
        get->name = "more_getit";
        get->setPosition(W - 60 * sg, H - botH - 24 * sg);
        group_->insert(get);
        if (auto img = picture(game_, "btnGetIt.png", 84 * sg, 32 * sg)) get->insert(img);
        auto label = game_.makeText(game_.get_txt("moregames_opens_browser_getit"), 12 * sg, 0, TextAlign::Center);
        label->setFillColor(1, 1, 1);
        shrinkToWidth(*label, 68 * sg, 5);
        get->insert(label);
        getItBtn = std::make_shared<MoreBtn>();
        getItBtn->obj = get;
        getItBtn->w = 84 * sg;
        getItBtn->h = 32 * sg;
        getItBtn->act = [this] {
            // Uses `shown_` and not `selected_`: right after opening outside console, `selected_`
            // is -1 although the first game's texts are showing.
            if (shown_ >= 0 && shown_ < int(tiles_.size())) openLink(tiles_[shown_].link);
        };
        buttons_.push_back(getItBtn);
    }
    // Made only after the last button has been added, because the list of buttons is handed over
    // here.
    pointer_ = std::make_unique<InjectScrGUI>(game_, group_, buttons_);
    // The size before the push is the index of the new listener, which close() needs to empty that
    // slot.
    keyListener_ = game_.inputListeners.size();
    hasKeyListener_ = true;
    game_.inputListeners.push_back([this](const InputEvent& e) {
        if (auto* k = std::get_if<KeyEvent>(&e)) key(*k);
    });
    return group_;
}

void ScreenMore::tileIcon(Tile& t, const std::shared_ptr<Group>& holder)
{
    const double sg = game_.ostrel.scaleGraphics;
    auto loading = picture(game_, "icoLoading.png", 32 * sg, 32 * sg);
    if (loading) {
        holder->insert(loading);
        spinLoading(game_, loading, 1700);
        std::weak_ptr<DisplayObject> weak = loading;
        std::weak_ptr<bool> alive = alive_;
        spins_.push_back(game_.runtime().timers.every(1700, [this, weak, alive] {
            auto l = weak.lock();
            // The turning stops for good once the icon starts to fade, as place() takes its alpha
            // below 1. The check of `alive` comes first because `dead_` is a member.
            if (alive.expired() || dead_ || !l || l->isRemoved() || l->alpha < 1) return;
            spinLoading(game_, l, 1700);
        }, 0));
    }
    // Both the cached and the downloaded case end here. Without picture data the bundled default
    // icon is used, so a broken file or a failed download still gives the tile a picture.
    auto place = [this, holder, loading, sg](std::shared_ptr<ImageData> data, double fadeMs) {
        auto icon = data ? Image::make(data) : picture(game_, "ostrel_100x100.png", 90 * sg, 90 * sg);
        if (!icon) return;
        // Sets both sides to 90 units whatever the picture's own proportions, so that the tiles
        // look even.
        icon->setWidth(90 * sg);
        icon->setHeight(90 * sg);
        icon->alpha = 0;
        holder->insert(icon);
        TransitionOptions o;
        o.time = fadeMs;
        game_.runtime().transitions.to(icon, {{"alpha", 1}}, o);
        if (loading) {
            TransitionOptions f;
            f.time = 200;
            game_.runtime().transitions.to(loading, {{"alpha", 0}}, f);
        }
    };
    const std::string img = t.entry->attrOr("img");
    const std::string name = cacheName(img);
    if (!img.empty() && game_.files().docExists(name)) {
        place(ImageData::load(game_.files().docPath(name), name), 600);
        return;
    }
    // Without a picture address there is nothing to request, and the default icon appears at once.
    if (img.empty()) {
        place(nullptr, 400);
        return;
    }
    HttpRequest req("GET", img);
    req.downloadTo = game_.files().docPath(name);
    std::error_code ec;
    std::filesystem::create_directories(req.downloadTo.parent_path(), ec);
    std::weak_ptr<bool> alive = alive_;
    game_.http().request(req, [this, alive, place, name](const HttpResponse& r) {
        if (alive.expired() || dead_) return;
        std::shared_ptr<ImageData> data;
        // On failure the data stays null, which makes place() fall back to the default icon.
        if (!r.failed && r.status < 400) data = ImageData::load(game_.files().docPath(name), name);
        place(data, 400);
    });
}

void ScreenMore::select(int i)
{
    if (i < 0 || i >= int(tiles_.size())) return;
    // Both indexes move together here; they differ only after open() has reset `selected_` outside
    // console.
    selected_ = shown_ = i;
    const Layout& L = game_.layout;
    const double W = L._W, H = L._H, sg = game_.ostrel.scaleGraphics;
    const XmlElement& e = *tiles_[i].entry;
    // Without a current language the English texts are looked up.
    std::string lang = game_.language && game_.language->current_id ? get_name_id(*game_.language->current_id) : "en";
    const XmlElement* shortEl = childText(e, "descShort_" + lang);
    // The fallback is the element without a language suffix; if that is missing too, the name
    // stands alone without a colon.
    if (!shortEl) shortEl = e.child("descShort");
    // The size is restored before the new text is set, because the previous game's text may have
    // been shrunk.
    shortText->setSize(18 * sg);
    shortText->setText(e.attrOr("name") + (shortEl ? ": " + shortEl->text : ""));
    shrinkToWidth(*shortText, W - 20 * sg, 5);

    std::string body;
    bool wrapped = true;
    if (const XmlElement* b = childText(e, "descBody_" + lang)) {
        body = b->text;
    } else if (const XmlElement* add = e.child("descAddX")) {
        wrapped = false;
        int lines = 0;
        for (const auto& c : add->children) {
            // The counter is compared before it grows, so five lines are taken and the sixth child
            // ends the loop.
            if (lines++ == 5) break;
            body += (body.empty() ? "" : "\n") + c.text;
        }
    }
    bodyText->setSize(14 * sg);
    bodyText->setWrapWidth(wrapped ? W - 60 * sg : 0);
    bodyText->setText(body);
    // A wrapped text has a fixed width and is shrunk until its height fits, though not below 6.
    // Unwrapped lines are shrunk to the width instead.
    if (wrapped) {
        while (bodyText->height() > H - 250 * sg && bodyText->size() > 6) bodyText->setSize(bodyText->size() - 1);
    } else {
        shrinkToWidth(*bodyText, W - 30, 5);
    }
    // The position is the text's centre, so half its height is added to keep its top at 110 units:
    // at scale 1 a text 60 high is centred at 140.
    bodyText->setPosition(W / 2, 40 * sg + 70 * sg + bodyText->height() / 2);
    if (marker_) {
        marker_->isVisible = true;
        // The tile sits inside the row's group while the marker sits in the screen's group, so the
        // tile's centre is converted to content coordinates first.
        Point p = tiles_[i].view->localToContent(0, 0);
        marker_->setPosition(p.x, p.y + 72 * sg);
    }
}

void ScreenMore::actTile(int i)
{
    if (dead_ || i < 0 || i >= int(tiles_.size())) return;
    // The first tap on a tile selects it and shows its texts; a tap on the selected tile opens its
    // store link.
    if (i == selected_) openLink(tiles_[i].link);
    else select(i);
}

void ScreenMore::key(const KeyEvent& e)
{
    if (dead_ || !group_) return;
    if (!game_.build.options_console) {
        // Outside console only the back key counts, and it acts on release; console keys act when
        // pressed.
        if (e.phase == KeyPhase::up && e.keyName == "back") close();
        return;
    }
    if (e.phase != KeyPhase::down) return;
    const std::string& k = e.keyName;
    if (k == "back" || k == "buttonB" || k == "deleteBack") {
        close();
    } else if (k == "buttonA" || k == "space") {
        if (selected_ >= 0 && selected_ < int(tiles_.size())) openLink(tiles_[selected_].link);
    } else if (k == "left" || k == "leftShoulderButton1" || k == "leftShoulderButton2") {
        // The selection stops at both ends and does not wrap around; the click sounds only when it
        // really moves.
        if (selected_ > 0) {
            select(selected_ - 1);
            game_.sound_play("pack_click");
        }
    } else if (k == "right" || k == "rightShoulderButton1" || k == "rightShoulderButton2") {
        if (selected_ + 1 < int(tiles_.size())) {
            select(selected_ + 1);
            game_.sound_play("pack_click");
        }
    }
}

void ScreenMore::stopSpins()
{
    // The ids are cancelled before the list is emptied, so calling this again has no effect.
    for (auto id : spins_) game_.runtime().timers.cancel(id);
    spins_.clear();
}

void ScreenMore::close()
{
    if (dead_) return;
    // Set before anything is torn down, so a second close() returns at once and late icon answers
    // are dropped.
    dead_ = true;
    stopSpins();
    pointer_.reset();
    if (hasKeyListener_ && keyListener_ < game_.inputListeners.size()) game_.inputListeners[keyListener_] = nullptr;
    hasKeyListener_ = false;
    if (group_ && game_.mainGroup.wnd.lock() == group_) game_.mainGroup.wnd.reset();
    // Comes last, when input, timers and the window entry have been let go. The screen's own
    // callback takes precedence over the general one. The group itself is not removed here; the
    // next open() or the destructor does that.
    if (callback_) callback_();
    else if (moregames_callback) moregames_callback();
}

} // namespace kv::more
