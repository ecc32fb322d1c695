#include "toolkit/scrWnd.h"

#include "core/Game.h"

namespace kv {

Wnd::Wnd(Game& game, std::string name) : game_(game), name_(std::move(name)), group_(Group::make())
{
    group_->name = name_;
}

Wnd::~Wnd()
{
    group_->removeSelf();
}

void Wnd::on(const json& prm)
{
    if (isVisible()) return;
    setVisible(true);
    _timeOpened = game_.getTimer();
    if (onHandler) onHandler(prm);
}

void Wnd::off(std::optional<bool> force)
{
    if (!isVisible()) return;
    setVisible(false);
    if (offHandler && force != false) offHandler();
}

void Wnd::switch_(std::optional<bool> force)
{
    if (isVisible()) off(force);
    else on(force ? json(*force) : json());
    game_.mainGroup.wnd.reset();
}

void Wnd::ifRefresh()
{
    if (isVisible() && refresh) refresh();
}

} // namespace kv
