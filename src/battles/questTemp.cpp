#include "battles/questTemp.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "core/mainRows.h"
#include "core/ostrelDraw.h"
#include "core/perkParser.h"
#include "platform/display/Image.h"
#include "platform/display/Text.h"
#include "toolkit/injectScrGUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

// Entry kinds and their figures; a malformed entry draws nothing.
int itemId(const json& e) { return static_cast<int>(js::num(e, "id")); }

// The catalogue name of an item, or its id when the catalogue lacks it.
std::string itemName(Game& g, int id)
{
    if (const json* rec = g.itemsData.getItem(static_cast<double>(id)))
        if (auto tag = js::optText(*rec, "tag"); tag && !tag->empty()) return g.get_name(*tag);
    return std::to_string(id);
}

} // namespace

QuestTempRow::QuestTempRow(Game& game, const std::shared_ptr<Group>& list, std::string titleKey, std::string icon,
                           json price)
    : g_(game), titleKey_(std::move(titleKey)), icon_(std::move(icon)), price_(std::move(price))
{
    if (!price_.is_array()) price_ = json::array();
    view_ = newGroup(list);
    view_->name = "unlock_task";
    btn_ = iniBtn(g_, view_, g_.rows.rowW(), g_.rows.rowH());
    auto base = defaultDisabledRule(g_);
    // The button may outlive the row in the game's list for a moment: it reaches the row only
    // through this pointer, cleared when the row goes.
    auto self = self_;
    // A short price keeps the row from taking taps.
    btn_->disabled = [self, base](double x, double y) { return !*self || !(*self)->payable_ || (base && base(x, y)); };
    btn_->act = [self] {
        QuestTempRow* r = *self;
        if (!r || !r->payable_ || !r->act) return;
        // The act may drop the row: it runs on a copy.
        auto act = r->act;
        act();
    };
    btn_->turn = [self] {
        QuestTempRow* r = *self;
        if (!r || !r->timeText_) return;
        for (const json& e : r->price_)
            if (js::text(e, "mtype") == "time") {
                std::string t = get_time_smp(std::max(0.0, js::num(e, "val")));
                if (r->timeText_->text() != t) r->timeText_->setText(t);
            }
    };
}

QuestTempRow::~QuestTempRow()
{
    *self_ = nullptr;
    remove();
}

void QuestTempRow::remove()
{
    if (view_ && !view_->isRemoved()) view_->removeSelf();
}

std::string QuestTempRow::needMoreText() const { return needMore_ ? needMore_->text() : std::string(); }

void QuestTempRow::refresh()
{
    const double s = g_.layout.scale;
    // The frame, portrait and title follow the layout of the moment.
    if (title_) {
        title_->removeOutline();
        title_->text->removeSelf();
    }
    for (auto o : {bg_ ? std::shared_ptr<DisplayObject>(bg_->view) : nullptr,
                   avatar_ ? std::shared_ptr<DisplayObject>(avatar_->view) : nullptr,
                   std::shared_ptr<DisplayObject>(priceBtn_), std::shared_ptr<DisplayObject>(needMore_)})
        if (o) o->removeSelf();
    needMore_.reset();
    timeText_.reset();
    btn_->w = g_.rows.rowW();
    btn_->h = g_.rows.rowH();
    bg_ = g_.rows.addItemBG(view_);
    avatar_ = g_.rows.addAvatar(view_, icon_, 2, "_bg.png");
    title_ = g_.rows.addLabel(view_, g_.get_txt(titleKey_));
    title_->text->name = "title";
    title_->addOutline();

    // The price button, 114 x 30, under the title; entries side by side in it.
    PriceTag tag = g_.rows.addPriceTag(view_, "kv_btn1_green", std::nullopt, "");
    priceBtn_ = tag.view;
    tag.amount->removeSelf();
    const size_t n = std::max<size_t>(1, price_.size());
    const double cellW = tag.w / static_cast<double>(n);
    double x = -tag.w / 2 + cellW / 2;
    bool shortItem = false;
    std::string missing;
    std::vector<std::shared_ptr<Text>> texts;
    for (const json& e : price_) {
        const std::string kind = js::text(e, "mtype");
        std::string amount, image;
        if (kind == "item") {
            const int id = itemId(e);
            const int have = g_.countItems(id);
            const double need = js::num(e, "count");
            amount = std::to_string(have) + "/" + js::numberText(need);
            image = g_.ipath + "item_" + std::to_string(id) + ".png";
            if (have < need) {
                shortItem = true;
                if (missing.empty()) missing = itemName(g_, id);
            }
        } else if (kind == "mat") {
            const std::string attr = js::text(e, "attr");
            amount = js::numberText(js::num(e, "val"));
            if (isPlainName(attr)) image = g_.mpath + attr + ".png";
        } else if (kind == "money") {
            amount = js::numberText(js::num(e, "val"));
            image = g_.mpath + "money.png";
        } else if (kind == "time") {
            amount = get_time_smp(std::max(0.0, js::num(e, "val")));
            image = "image/mini2/time.png";
        } else {
            continue;
        }
        auto cell = newGroup(priceBtn_);
        cell->setPosition(x, 0);
        double textX = 0;
        if (auto img = image.empty() ? nullptr : g_.ostrel.pixelImage(image)) {
            // Icons of every kind fit the button's height.
            const double side = std::max(img->width(), img->height());
            const double k = side > 0 ? 24 * s / side : s;
            img->setScale(k, k);
            img->x = -cellW / 2 + 16 * s;
            cell->insert(img);
            textX = 12 * s;
        }
        auto t = g_.makeText(amount, 18 * s, 0, TextAlign::Center);
        t->x = textX;
        cell->insert(t);
        g_.ostrel.addOutline(t);
        texts.push_back(t);
        if (kind == "time") timeText_ = t;
        x += cellW;
    }
    payable_ = !shortItem;
    if (shortItem) {
        g_.ostrel.setDisabled(priceBtn_, true, texts.empty() ? nullptr : texts.front());
        // The shortfall line stands between the title and the button, within the content
        // column: smaller while it is too wide, on two lines at the smallest size.
        const std::string line = g_.get_txt("need_more") + ": " + missing;
        const double room = 2 * (g_.rows.rowW() / 2 - priceBtn_->x - 6 * s);
        double size = 15 * s;
        needMore_ = g_.makeText(line, size, 0, TextAlign::Center);
        while (needMore_->width() > room && size > 10 * s) {
            size -= s;
            needMore_->setSize(size);
        }
        if (needMore_->width() > room) needMore_ = g_.makeText(line, size, room, TextAlign::Center);
        needMore_->name = "need_more";
        needMore_->setFillColor(1, 0.55f, 0.45f);
        needMore_->setPosition(priceBtn_->x, priceBtn_->y - tag.h / 2 - 4 * s - needMore_->height() / 2);
        view_->insert(needMore_);
        g_.ostrel.addOutline(needMore_);
    }
}

std::shared_ptr<QuestTempRow> addQuestTemp(Game& game, const std::shared_ptr<Group>& list, const std::string& titleKey,
                                           const std::string& icon, const json& price)
{
    auto row = std::make_shared<QuestTempRow>(game, list, titleKey, icon, price);
    row->refresh();
    return row;
}

} // namespace kv
