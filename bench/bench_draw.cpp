// Drawing a 2,000-object scene offscreen at 1280 x 720: the draw-list build alone (the CPU side
// of every frame, window or not), the software rasteriser on top of it, and one whole frame of
// the frame loop (timers, transitions on every object, sprites, tick, draw-list build).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/Runtime.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Text.h"
#include "platform/io/Files.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"

namespace fs = std::filesystem;
using namespace kv;

namespace {

// The scene: 800 images (icons at natural size, some scaled or turned, some greyed), 400 texts,
// 700 rectangles, and a clipped list of 100 rows (a frame, an icon and a text each).
struct Scene {
    fs::path dir;
    std::unique_ptr<Files> files;
    std::unique_ptr<ImageStore> store;
    std::shared_ptr<FontTable> fonts = std::make_shared<FontTable>();
    Stage stage{1280, 720};
    std::vector<std::shared_ptr<DisplayObject>> objects;
    std::shared_ptr<Group> list;

    Scene()
    {
        std::string t = (fs::temp_directory_path() / "kv-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        fs::create_directories(dir / "image");
        for (int k = 0; k < 4; ++k) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    uint32_t c = ((x / 4 + y / 4 + k) % 2) ? 0xFFCC8800u : 0xFF2266AAu;
                    if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 250) c = 0; // round icon
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = c;
                }
            IMG_SavePNG(s, (dir / "image" / ("icon" + std::to_string(k) + ".png")).c_str());
            SDL_FreeSurface(s);
        }
        files = std::make_unique<Files>(dir, std::vector<fs::path>{dir});
        store = std::make_unique<ImageStore>(*files);
        auto root = stage.root();
        for (int i = 0; i < 700; ++i) {
            auto r = Rect::make(20 + (i * 37) % 1240, 20 + (i * 53) % 680, 40 + i % 30, 20 + i % 15);
            r->setFillColor(float(i % 7) / 7, float(i % 5) / 5, float(i % 3) / 3, 0.8f);
            root->insert(r);
            objects.push_back(r);
        }
        for (int i = 0; i < 800; ++i) {
            auto im = Image::make(*store, "image/icon" + std::to_string(i % 4) + ".png");
            im->setPosition(16 + (i * 41) % 1248, 16 + (i * 29) % 688);
            if (i % 10 == 0) im->setScale(1.5, 1.5);
            if (i % 25 == 0) im->rotation = 30;
            if (i % 50 == 0) im->setEffect(EffectKind::Greyscale);
            root->insert(im);
            objects.push_back(im);
        }
        for (int i = 0; i < 400; ++i) {
            auto tx = Text::make(fonts, "Label " + std::to_string(i), "main", 14 + i % 4);
            tx->setPosition(40 + (i * 67) % 1200, 10 + (i * 17) % 700);
            root->insert(tx);
            objects.push_back(tx);
        }
        list = Group::makeContainer(300, 400);
        list->setPosition(640, 360);
        root->insert(list);
        for (int i = 0; objects.size() < 2000; ++i) { // rows past the clip are left out when drawn
            auto row = Group::make();
            row->y = -180 + i * 50;
            list->insert(row);
            auto frame = Rect::make(0, 0, 280, 44);
            frame->setFillColor(0.2f, 0.2f, 0.25f);
            auto icon = Image::make(*store, "image/icon1.png");
            icon->x = -110;
            auto label = Text::make(fonts, "Row " + std::to_string(i), "main", 16);
            for (std::shared_ptr<DisplayObject> o : {std::shared_ptr<DisplayObject>(frame),
                                                     std::shared_ptr<DisplayObject>(icon),
                                                     std::shared_ptr<DisplayObject>(label)}) {
                if (objects.size() >= 2000) break;
                row->insert(o);
                objects.push_back(o);
            }
        }
    }
    ~Scene()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_BuildDrawList(benchmark::State& state)
{
    Scene scene;
    DrawList list;
    for (auto _ : state) {
        buildDrawList(scene.stage, list);
        benchmark::DoNotOptimize(list.cmds.data());
    }
    state.counters["objects"] = double(scene.objects.size());
    state.counters["commands"] = double(list.cmds.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMillisecond);

// What an idle frame costs on top of the build: comparing its draw list with the last one shown
// (both the same, so every command is compared).
void BM_SameDrawing(benchmark::State& state)
{
    Scene scene;
    DrawList shown, now;
    buildDrawList(scene.stage, shown);
    buildDrawList(scene.stage, now);
    for (auto _ : state) benchmark::DoNotOptimize(sameDrawing(now, shown));
    state.counters["commands"] = double(now.cmds.size());
}
BENCHMARK(BM_SameDrawing)->Unit(benchmark::kMillisecond);

// An idle frame of the renderer: build, compare, nothing drawn.
void BM_IdleFrame(benchmark::State& state)
{
    Scene scene;
    auto r = Renderer::offscreen(1280, 720);
    r->drawIfChanged(scene.stage);
    for (auto _ : state) benchmark::DoNotOptimize(r->drawIfChanged(scene.stage));
    state.counters["skipped"] = double(r->skippedFrames());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

void BM_SoftwareRasterise(benchmark::State& state)
{
    Scene scene;
    auto r = Renderer::offscreen(1280, 720);
    r->draw(scene.stage); // warm the caches: steady frames upload nothing
    int uploads = 0, rasterised = 0;
    for (auto _ : state) {
        r->draw(scene.stage);
        r->present();
        uploads += r->frameStats().textureUploads;
        rasterised += r->frameStats().textRasterisations;
    }
    state.counters["uploads/frame"] = benchmark::Counter(uploads, benchmark::Counter::kAvgIterations);
    state.counters["textRaster/frame"] = benchmark::Counter(rasterised, benchmark::Counter::kAvgIterations);
    state.counters["drawCalls"] = r->frameStats().drawCalls;
}
BENCHMARK(BM_SoftwareRasterise)->Unit(benchmark::kMillisecond);

// The same scene into a window, the way `make run` draws: SDL's accelerated renderer (without
// vsync, so the figure is the drawing and not the wait for the screen), presented each frame.
// Needs a display; without one it reports an error and measures nothing.
void BM_WindowDraw(benchmark::State& state)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_Window* window = nullptr;
    if (driver != "dummy" && driver != "offscreen")
        window = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
    if (!window) {
        state.SkipWithError(("no window on the '" + driver + "' video driver").c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        Scene scene;
        auto r = Renderer::forWindow(window, false);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r->sdl(), &info);
        r->draw(scene.stage);
        r->present();
        for (auto _ : state) {
            r->draw(scene.stage);
            r->present();
        }
        state.SetLabel(driver + ", " + info.name);
        state.counters["drawCalls"] = r->frameStats().drawCalls;
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WindowDraw)->Unit(benchmark::kMillisecond);

// One frame of the loop with every object moving: the CPU side that every frame pays.
void BM_FrameCpuSide(benchmark::State& state)
{
    Scene scene;
    ManualClock clock;
    Runtime rt(clock);
    DrawList list;
    rt.draw = [&] { buildDrawList(scene.stage, list); };
    for (size_t i = 0; i < scene.objects.size(); ++i)
        rt.transitions.to(scene.objects[i], {{"x", 10}, {"alpha", -0.5}},
                          {.time = 1e9, .easing = easing::inOutQuad, .delta = true});
    rt.frameListeners.add([](double) {});
    for (auto _ : state) {
        clock.advance(1000.0 / 60);
        rt.runFrame();
    }
    state.counters["transitions"] = double(rt.transitions.size());
}
BENCHMARK(BM_FrameCpuSide)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
