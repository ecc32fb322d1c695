/*
 * Plays script commands against a Game without a window. Each command becomes input events, clock
 * moves and frames, with a frame between events so that the game handles one before the next
 * arrives. Commands that name a control first look up a point where a press would reach it, and
 * pictures and text listings are taken from the stage as the last frame left it. Failures leave
 * their reason in error_, and run() adds the script line to it.
 */
#include "app/HeadlessRunner.h"

#include "core/Game.h"
#include "online/moreZerizuDoriv/ScreenMore.h"
#include "platform/display/Text.h"
#include "platform/render/Renderer.h"

#include <cmath>
#include <fstream>

namespace kv {

HeadlessRunner::HeadlessRunner(Game& game, int width, int height)
    : game_(game), width_(width), height_(height) {}

// Defined here because the header only forward-declares Renderer and ScreenMore, and unique_ptr
// needs the complete types to delete them.
HeadlessRunner::~HeadlessRunner() = default;

Renderer* HeadlessRunner::renderer()
{
    // Made on first use: runs that take no screenshot never rasterise anything.
    if (!renderer_) renderer_ = Renderer::offscreen(width_, height_);
    return renderer_.get();
}

void HeadlessRunner::advance(double ms)
{
    // Without a manual clock this does nothing, and frames run on whatever time the game's own
    // clock shows.
    if (ManualClock* c = game_.manualClock()) c->advance(ms);
}

void HeadlessRunner::frames(int n)
{
    for (int i = 0; i < n; ++i) {
        // The clock moves first, so each frame already sees its new time; 60 frames make one
        // second.
        advance(kFrameMs);
        game_.frame();
    }
}

void HeadlessRunner::mouse(double x, double y, double scrollY, bool secondary)
{
    MouseEvent m;
    m.x = x;
    m.y = y;
    m.scrollY = scrollY;
    m.isSecondaryButtonDown = secondary;
    game_.input().push(m);
    frames(1);
}

void HeadlessRunner::press(double x, double y)
{
    // Press and release get a frame each, so the game runs one full frame with the finger down.
    game_.input().push(TouchEvent{TouchPhase::began, x, y, 0});
    frames(1);
    game_.input().push(TouchEvent{TouchPhase::ended, x, y, 0});
    frames(1);
}

bool HeadlessRunner::tapPoint(const std::string& name, double& x, double& y)
{
    auto it = game_.links.find(name);
    if (it == game_.links.end()) {
        error_ = "no control is registered as '" + name + "'";
        return false;
    }
    // links holds weak pointers; the lock keeps the control alive through the checks below. x and
    // y are written only once all of them have passed.
    auto obj = it->second.lock();
    if (!obj || obj->isRemoved()) {
        error_ = "the control '" + name + "' has been removed";
        return false;
    }
    if (!obj->visibleInTree()) {
        error_ = "the control '" + name + "' is not visible";
        return false;
    }
    Bounds b = obj->contentBounds();
    double cx = (b.xMin + b.xMax) / 2;
    double cy = (b.yMin + b.yMax) / 2;
    // A button's hit box is centred on its origin; that is where the pointer layer measures it.
    BtnPtr btn = findBtn(game_, obj.get());
    if (btn) {
        Point o = obj->localToContent(0, 0);
        cx = o.x;
        cy = o.y;
    }
    // The right and bottom edges are outside: on a stage 1280 wide, x = 1280 is off screen and
    // 1279 is on it.
    if (b.width() <= 0 || b.height() <= 0 || cx < 0 || cy < 0 || cx >= game_.stage().contentWidth() ||
        cy >= game_.stage().contentHeight()) {
        error_ = "the control '" + name + "' is off screen";
        return false;
    }
    // A press that would not reach the button (the start cover, a modal overlay or a nearer
    // button in front of it, or the button inert there) is the script's mistake: say so instead
    // of tapping nothing.
    if (btn) {
        if (auto cover = game_.mainGroup.startCover; cover && !cover->isRemoved()) {
            error_ = "the control '" + name + "' cannot be tapped yet: the start cover is still up (run frames first)";
            return false;
        }
        if (!game_.injectScrGUI || game_.injectScrGUI->hitTest(cx, cy) != btn) {
            error_ = "the control '" + name + "' does not take a press now (covered or inert)";
            return false;
        }
    }
    x = cx;
    y = cy;
    return true;
}

bool HeadlessRunner::screenshot(const std::string& path)
{
    Renderer* r = renderer();
    if (!r) {
        error_ = "no offscreen renderer";
        return false;
    }
    // The size comes from the stage, not from width_ and height_, so a renderer made before a
    // resize is brought to the new size before drawing.
    int w = static_cast<int>(std::lround(game_.stage().contentWidth()));
    int h = static_cast<int>(std::lround(game_.stage().contentHeight()));
    if (w != r->width() || h != r->height()) r->resizeOffscreen(w, h);
    r->draw(game_.stage());
    if (!r->savePNG(path)) {
        error_ = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {

// An outlined text is drawn as dark copies a pixel or two around it, below it among its
// siblings; a player reads it once, so only the text on top counts.
bool isOutlineCopy(const std::vector<std::shared_ptr<DisplayObject>>& kids, size_t i)
{
    if (kids[i]->kind() != DisplayKind::Text) return false;
    const auto& t = static_cast<const Text&>(*kids[i]);
    // Later siblings are drawn on top, so only those are compared. With the same word at (101, 51)
    // and then at (100, 50), the first is a copy; the same word 20 pixels lower is a text of its
    // own. The last of a stack has nothing above it and is kept.
    for (size_t j = i + 1; j < kids.size(); ++j) {
        if (kids[j]->kind() != DisplayKind::Text || !kids[j]->isVisible) continue;
        const auto& u = static_cast<const Text&>(*kids[j]);
        if (u.text() == t.text() && std::fabs(u.x - t.x) <= 2.5 && std::fabs(u.y - t.y) <= 2.5) return true;
    }
    return false;
}

void collectTexts(const std::shared_ptr<DisplayObject>& o, std::vector<json>& out)
{
    // A hidden or fully transparent group drops everything inside it.
    if (!o || !o->isVisible || o->alpha <= 0) return;
    if (o->kind() == DisplayKind::Text) {
        auto t = std::static_pointer_cast<Text>(o);
        if (t->text().empty()) return;
        Bounds b = t->contentBounds();
        json line = json::object();
        line["text"] = t->text();
        // Rounded to a tenth of a pixel: 12.34 is written as 12.3.
        line["x"] = std::round(b.xMin * 10) / 10;
        line["y"] = std::round(b.yMin * 10) / 10;
        line["w"] = std::round(b.width() * 10) / 10;
        line["h"] = std::round(b.height() * 10) / 10;
        out.push_back(std::move(line));
        return;
    }
    if (o->kind() == DisplayKind::Group) {
        const auto& kids = std::static_pointer_cast<Group>(o)->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            if (isOutlineCopy(kids, i)) continue;
            collectTexts(kids[i], out);
        }
    }
}

} // namespace

bool HeadlessRunner::writeTexts(const std::string& path)
{
    std::vector<json> texts;
    collectTexts(game_.stage().root(), texts);
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        error_ = "cannot write " + path;
        return false;
    }
    // One JSON object to a line, in drawing order from back to front. With no text showing, the
    // file is left empty.
    for (const auto& t : texts) out << t.dump() << "\n";
    return static_cast<bool>(out);
}

// Reads c.nums by index without checking its length: parseScript has already matched the count and
// range of the numbers to the command.
bool HeadlessRunner::run(const ScriptCommand& c)
{
    using K = ScriptCommand::Kind;
    auto fail = [&](const std::string& why) {
        // why may be error_ itself; the full message is built before error_ is replaced.
        error_ = "line " + std::to_string(c.line) + ": " + why + ": " + c.source;
        return false;
    };
    switch (c.kind) {
    case K::Frames:
        frames(static_cast<int>(c.nums[0]));
        return true;
    case K::Wait:
        // The clocks jump; one frame then sees the new time.
        advance(c.nums[0]);
        // Calls frame() directly because frames(1) would add another 16.7 ms: "wait 500" moves the
        // clock by exactly 500.
        game_.frame();
        return true;
    case K::Suspend:
        game_.input().push(SystemEvent{SystemEventType::applicationSuspend});
        // The game handles the suspend before the clock jumps, so the whole absence falls between
        // suspend and resume.
        frames(1);
        advance(c.nums[0] * 1000.0);
        game_.input().push(SystemEvent{SystemEventType::applicationResume});
        frames(1);
        return true;
    case K::Tap: {
        double x = 0, y = 0;
        if (!tapPoint(c.arg, x, y)) return fail(error_);
        press(x, y);
        return true;
    }
    case K::TapAt:
        press(c.nums[0], c.nums[1]);
        return true;
    case K::Drag: {
        double x1 = c.nums[0], y1 = c.nums[1], x2 = c.nums[2], y2 = c.nums[3];
        game_.input().push(TouchEvent{TouchPhase::began, x1, y1, 0});
        frames(1);
        const int steps = 8;
        // Eight even moves, one per frame: a drag from 0 to 80 passes 10, 20 and so on to 80. The
        // last move is already at the end point, so the release adds no distance.
        for (int i = 1; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps;
            game_.input().push(TouchEvent{TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, 0});
            frames(1);
        }
        game_.input().push(TouchEvent{TouchPhase::ended, x2, y2, 0});
        frames(1);
        return true;
    }
    case K::Key:
        game_.input().push(KeyEvent{KeyPhase::down, c.arg, false});
        frames(1);
        game_.input().push(KeyEvent{KeyPhase::up, c.arg, false});
        frames(1);
        return true;
    case K::Wheel:
        mouse(c.nums[0], c.nums[1], c.nums[2], false);
        return true;
    case K::RightClick:
        // Button down, then up at the same place, each with its own frame.
        mouse(c.nums[0], c.nums[1], 0, true);
        mouse(c.nums[0], c.nums[1], 0, false);
        return true;
    case K::Hover:
        // The mouse moves there with no button held (desktop hover).
        mouse(c.nums[0], c.nums[1], 0, false);
        return true;
    case K::Resize:
        // Kept for a renderer that has not been made yet; an existing one is resized when the next
        // screenshot is taken.
        width_ = static_cast<int>(c.nums[0]);
        height_ = static_cast<int>(c.nums[1]);
        game_.input().push(ResizeEvent{width_, height_});
        frames(1);
        return true;
    case K::Type:
        if (!game_.input().focusedField()) return fail("no text field has the focus");
        game_.input().push(TextInputEvent{c.arg});
        frames(1);
        return true;
    case K::Save: {
        // Before the launch nothing writes a save: play on until the game runs (the launch
        // comes 100 ms after the start), so that a save early in a script is not lost.
        for (int i = 0; i < 600 && !game_.started(); ++i) frames(1);
        if (!game_.started()) return fail("the game did not start, so nothing could be saved");
        // Success is judged by the write count rising across the save and one frame; otherwise a
        // record that refuses writing is reported apart from a failed write.
        int before = game_.saveRecord().writes();
        game_.saveGame();
        frames(1);
        if (game_.saveRecord().writes() > before) return true;
        if (game_.saveRecord().broken().refused)
            return fail(std::string(SaveRecord::fileName) + " cannot be opened, so it is not written in this run");
        return fail(std::string(SaveRecord::fileName) + " could not be written (see the console)");
    }
    case K::Screenshot:
        if (!screenshot(c.arg)) return fail(error_);
        return true;
    case K::Texts:
        if (!writeTexts(c.arg)) return fail(error_);
        return true;
    case K::Quit:
        // Only sets the flag; whoever feeds the commands has to ask quitRequested() and stop.
        quit_ = true;
        return true;
    case K::MoreGames:
        // Held in a member so the screen outlives this command. On a second use the new screen is
        // built before the old one is destroyed.
        more_ = std::make_unique<more::ScreenMore>(game_);
        more_->loadMoreGamesXML();
        frames(1);
        more_->open();
        frames(1);
        return true;
    }
    // Reached only by a kind that has no case above.
    return fail("unknown command");
}

} // namespace kv
