/*
 * Builds one banner in its constructor: the frame, the loading icon, the button over it, and then
 * the picture from the documents folder or from the network. Both ways end in show(), which fades
 * the picture in and thereby ends the icon's turning. The repeating timer and the download can
 * outlive the banner, so both check `alive_` before they touch a member.
 */
#include "online/moreZerizuDoriv/ItemBanner.h"

#include "core/Game.h"
#include "online/moreZerizuDoriv/moreGamesList.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "toolkit/injectScrGUI.h"

namespace kv::more {

void spinLoading(Game& game, const std::shared_ptr<DisplayObject>& icon, double periodMs)
{
    TransitionOptions a;
    // With a period of 1000 the first half runs from 0 to 500 ms and the second from 500 to 999
    // ms. The spare millisecond lets the angle return to 0 before a timer of the same period
    // starts the next turn.
    a.time = periodMs / 2;
    game.runtime().transitions.to(icon, {{"rotation", 180}}, a);
    TransitionOptions b;
    b.time = periodMs / 2 - 1;
    b.delay = periodMs / 2;
    std::weak_ptr<DisplayObject> weak = icon;
    b.onComplete = [weak] {
        if (auto i = weak.lock()) i->rotation = 0;
    };
    game.runtime().transitions.to(icon, {{"rotation", 359}}, b);
}

ItemBanner::ItemBanner(Game& game, const std::string& image, const std::string& address,
                       std::function<bool(const std::string&)> openUrl)
    : link(address), game_(game)
{
    view = Group::make();
    view->name = "ItemBanner";
    auto frame = Rect::make(728, 90);
    frame->setFillColor(0, 0, 0, 0.5f);
    frame->setStrokeColor(1, 1, 1, 0.5f);
    frame->strokeWidth = 2;
    view->insert(frame);
    if (auto loading = Image::make(game_.images(), "moreZerizuDoriv/image/icoLoading.png")) {
        loading->name = "loading";
        view->insert(loading);
        std::weak_ptr<DisplayObject> weak = loading;
        spinLoading(game_, loading, 1000);
        // One call of spinLoading() gives one turn, so the timer starts another each second. Once
        // `picture` is set it does nothing more, and the destructor cancels it.
        spin_ = game_.runtime().timers.every(1000, [this, weak, alive = std::weak_ptr<bool>(alive_)] {
            auto l = weak.lock();
            if (alive.expired() || !l || l->isRemoved() || picture) return;
            spinLoading(game_, l, 1000);
        });
    }
    auto btn = iniBtn(game_, view, 728, 90);
    btn->disabled = false;
    btn->act = [openUrl, address] {
        if (openUrl) openUrl(address);
    };

    const std::string name = cacheName(image);
    if (game_.files().docExists(name)) {
        show(name, 400);
        return;
    }
    HttpRequest req("GET", image);
    std::filesystem::path target = game_.files().docPath(name);
    std::error_code ec;
    // The target folder must exist before the download writes into it. The error code makes this
    // call report a failure instead of throwing.
    std::filesystem::create_directories(target.parent_path(), ec);
    req.downloadTo = target;
    std::weak_ptr<bool> alive = alive_;
    game_.http().request(req, [this, alive, name](const HttpResponse& r) {
        if (alive.expired() || _dead || r.failed || r.status >= 400) return;
        show(name, 400);
    });
}

ItemBanner::~ItemBanner()
{
    *alive_ = false;
    if (spin_) game_.runtime().timers.cancel(spin_);
}

void ItemBanner::show(const std::string& docName, double fadeMs)
{
    auto data = ImageData::load(game_.files().docPath(docName), docName);
    // A file that is not a readable picture leaves `picture` null, so the loading icon keeps
    // turning.
    if (!data) return;
    picture = Image::make(data);
    picture->alpha = 0;
    view->insert(picture);
    TransitionOptions o;
    o.time = fadeMs;
    game_.runtime().transitions.to(picture, {{"alpha", 1}}, o);
}

} // namespace kv::more
