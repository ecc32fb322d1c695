/*
 * Shows one hint at a time by reusing a text and a dark strip, which the first hint builds inside
 * a group of mainGroup. Hiding only switches their visibility off. They are built anew after
 * updateHints, which addHint calls itself when the group's y or the screen height differs from the
 * values stored at the last build.
 */
#include "toolkit/ostrelHints.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"

namespace kv {

OstrelHints::OstrelHints(Game& game) : game_(game), hintGroup_(Group::make())
{
    hintGroup_->name = "hintGroup";
    game_.mainGroup.view->insert(hintGroup_);
}

bool OstrelHints::shown() const
{
    return tfHint_ && !tfHint_->isRemoved() && tfHint_->isVisible;
}

void OstrelHints::fit()
{
    const auto& l = game_.layout;
    fitTextFildByW(*tfHint_, l._W - 20 * l.scale, 24 * l.scale);
}

void OstrelHints::addHint(const std::string& text, const std::string& owner)
{
    if (text.empty()) return;
    const auto& l = game_.layout;
    if (hintGroup_->y != iy_ || l._H != displayH_) updateHints();
    if (tfHint_) {
        tfHint_->setText(text);
        tfHint_->isVisible = true;
        if (dark_mc_) dark_mc_->isVisible = true;
        fit();
    } else {
        iy_ = hintGroup_->y;
        displayH_ = l._H;
        dark_mc_ = Rect::make(l._W, 28 * l.scale - iy_);
        dark_mc_->setFillColor(0, 0, 0, 0.7f);
        hintGroup_->insert(dark_mc_);
        tfHint_ = game_.makeText(text, 24 * l.scale);
        tfHint_->setFillColor(1, 1, 1);
        hintGroup_->insert(tfHint_);
        fit();
        ++builds_;
    }
    // Its lower edge on the bottom of the screen, whatever size the fitting left it at.
    tfHint_->setPosition(l._W / 2, l._H - tfHint_->height() / 2 + game_.ostrel.options_txt_offset);
    // The strip grows by -iy_ and its centre drops by half of that, so only the lower edge moves.
    // With iy_ = -40 it is 40 taller and its centre 20 lower: a raised group still has its strip
    // reach down as far.
    dark_mc_->setPosition(l._W / 2, tfHint_->y + 2 - iy_ / 2);
    utype_ = owner;
    hintGroup_->toFront();
}

void OstrelHints::removeHint(const std::string& owner)
{
    // An owner can hide only its own hint, so a late call cannot remove one that another owner has
    // shown since.
    if (!owner.empty() && owner != utype_) return;
    if (tfHint_) tfHint_->isVisible = false;
    if (dark_mc_) dark_mc_->isVisible = false;
}

void OstrelHints::updateHints()
{
    if (tfHint_) tfHint_->removeSelf();
    if (dark_mc_) dark_mc_->removeSelf();
    tfHint_ = nullptr;
    dark_mc_ = nullptr;
}

} // namespace kv
