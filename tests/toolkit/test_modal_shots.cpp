// Pictures of the modal box kinds and of a toast, drawn with the software renderer. They are
// written to $KV_SHOTS_DIR when it is set (for looking at them), else to a temporary folder; the
// test itself checks that the box darkens the screen and draws its frame and buttons.
#include "platform/display/Shapes.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "toolkit/modalBox.h"

#include <SDL.h>

#include <cstdlib>

using namespace kv;
namespace fs = std::filesystem;

namespace {

struct Px {
    int r, g, b;
};

Px pixel(SDL_Surface* s, int x, int y)
{
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}

class ModalShots : public kvtest::GameFixture {
protected:
    std::unique_ptr<Renderer> renderer;
    fs::path out;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const char* dir = std::getenv("KV_SHOTS_DIR");
        out = dir && *dir ? fs::path(dir) : docs();
        fs::create_directories(out);
        startGame();
        frames(40);
        renderer = Renderer::offscreen(1280, 720);
        ASSERT_TRUE(renderer);
    }
    // Draws the stage, saves it, and hands back the pixels (the caller frees them).
    SDL_Surface* shoot(const std::string& name)
    {
        renderer->draw(game().stage());
        EXPECT_TRUE(renderer->savePNG((out / name).string()));
        return renderer->readPixels();
    }
};

} // namespace

TEST_F(ModalShots, EachKindOfBoxAndAToast)
{
    // A light field behind the box shows how much the backdrop darkens it.
    auto field = Rect::make(640, 360, 1280, 720);
    field->setFillColor(0.8f, 0.8f, 0.8f);
    game().mainGroup.view->insert(0, field);

    struct Shot {
        const char* file;
        std::optional<SquareWndOptions> rec;
        std::vector<std::string> lines;
    };
    SquareWndOptions plain;
    SquareWndOptions price;
    price.price = 3;
    price.ucost = "diamonds";
    const Shot shots[] = {
        {"modal_ok.png", std::nullopt, {"The castle site is locked.", "Finish quest 12 to open it."}},
        {"modal_cancel_ok.png", plain, {"Load the cloud save?", "", "Your town here will be replaced."}},
        {"modal_price.png", price, {"Not enough materials.", "Pay the rest in diamonds?"}},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.file);
        auto box = game().modalBox->showSquareWnd("Notice", s.lines, s.rec);
        SDL_Surface* px = shoot(s.file);
        ASSERT_TRUE(px);
        // Backdrop: the light field at 30 %.
        Px corner = pixel(px, 10, 10);
        EXPECT_NEAR(corner.r, 0.8 * 255 * 0.3, 6);
        // Inside the frame: black cover.
        Px inside = pixel(px, 640, 360 - int(box->h / 2) + 40);
        EXPECT_LT(inside.r + inside.g + inside.b, 60);
        // The confirm button is drawn (not black, not the backdrop).
        Point ok = box->okBtn->object()->localToContent(0, 0);
        Px btn = pixel(px, int(ok.x) - int(box->okBtn->w / 2) + 6, int(ok.y));
        EXPECT_GT(btn.r + btn.g + btn.b, 90);
        SDL_FreeSurface(px);
        box->closeMe();
    }

    game().show_msg("Your order is ready");
    game().show_msg("Not enough diamonds");
    SDL_Surface* px = shoot("toast.png");
    ASSERT_TRUE(px);
    // The toast box is dark over the light field near the top centre.
    Px t = pixel(px, 640, int(12 * game().layout.scale) + 2);
    EXPECT_LT(t.r, 100);
    SDL_FreeSurface(px);
}
