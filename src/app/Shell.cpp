#include "app/Shell.h"

#include "app/Args.h"
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "core/Game.h"
#include "platform/input/SdlInput.h"
#include "platform/io/Files.h"
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace kv {

namespace {

GameOptions makeOptions(const ShellArgs& a)
{
    GameOptions o;
    o.documentsDir = a.documents.empty() ? Game::defaultDocumentsDir() : std::filesystem::path(a.documents);
    if (o.documentsDir.empty())
        throw std::invalid_argument("no documents folder: neither XDG_DATA_HOME nor HOME is set; "
                                    "name one with --documents DIR");
    if (!a.resources.empty()) {
        o.resourceDirs.push_back(a.resources);
    } else {
        o.resourceDirs.push_back(KV_DEFAULT_RES);
        // An installed copy sits beside the binary.
        o.resourceDirs.push_back("res");
    }
    o.target = a.target;
    o.store = a.store;
    o.seed = a.seed;
    o.headless = a.headless;
    o.width = a.width;
    o.height = a.height;
    o.services = a.settings;
    // Headless runs are repeatable: their clock moves only with the script.
    if (a.headless) {
        double start = a.time ? *a.time : SystemClock().getSeconds();
        o.clock = std::make_shared<ManualClock>(start);
    } else if (a.time) {
        o.clock = std::make_shared<ManualClock>(*a.time);
    }
    return o;
}

int runHeadless(const ShellArgs& a, Game& game)
{
    HeadlessRunner runner(game, a.width, a.height);
    std::vector<ScriptCommand> commands;
    if (!a.script.empty()) {
        auto text = Files::readFile(a.script);
        if (!text) {
            std::cerr << "cannot read script " << a.script << "\n";
            return 2;
        }
        auto parsed = parseScript(*text);
        if (parsed.error) {
            std::cerr << a.script << ": " << *parsed.error << "\n";
            return 2;
        }
        commands = std::move(parsed.commands);
    }
    runner.frames(1);
    if (a.frames) runner.frames(*a.frames);
    for (const auto& c : commands) {
        if (!runner.run(c)) {
            std::cerr << a.script << ": " << runner.error() << "\n";
            return 2;
        }
        if (runner.quitRequested()) break;
    }
    if (!a.screenshot.empty() && !runner.screenshot(a.screenshot)) {
        std::cerr << runner.error() << "\n";
        return 1;
    }
    return 0;
}

constexpr Uint32 kWindowSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

std::string headlessHint(const char* program)
{
    return std::string("run it headless instead: ") + (program ? program : "kavor-vensik") +
           " --headless --frames 60 --screenshot shot.png\n";
}

// Opens SDL's video for a window, before the game starts; empty when it worked, else why not.
// SDL falls back to its window-less drivers when no display answers (DISPLAY names a server that
// is gone): the game would then run for ever in a window nobody sees, so those count as no display.
std::string openDisplay()
{
    if (SDL_InitSubSystem(kWindowSubsystems) != 0) return std::string("cannot open a window: ") + SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy") {
        SDL_QuitSubSystem(kWindowSubsystems);
        return "no display could be reached (SDL found only its window-less '" + name + "' video driver)";
    }
    // A controller is welcome but not needed.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::cerr << "game controllers are not available: " << SDL_GetError() << "\n";
    return {};
}

void closeDisplay()
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(kWindowSubsystems);
}

// Window events after which the window's pixels may be gone or stale.
bool windowNeedsRedraw(Uint8 event)
{
    switch (event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return true;
    default:
        return false;
    }
}

int runWindow(const ShellArgs& a, Game& game)
{
    SDL_Window* window = SDL_CreateWindow("Kavor Vensik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, a.width,
                                          a.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    // The top bar's full-screen box switches this window.
    game.system().setFullScreenSwitch(windowFullScreenSwitch(window));
    int rc = 0;
    {
        auto renderer = Renderer::forWindow(window, true);
        if (!renderer) {
            std::cerr << "cannot draw into the window: " << SDL_GetError() << "\n";
            rc = 1;
        } else {
            SdlInput input;
            input.setWindowSize(a.width, a.height);
            // Without vsync (the software fall-back) nothing else holds the loop to the screen's pace.
            SDL_RendererInfo info{};
            bool paced = SDL_GetRendererInfo(renderer->sdl(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
            const Uint64 frameTicks = SDL_GetPerformanceFrequency() / 60;
            bool running = true;
            while (running) {
                Uint64 frameStart = SDL_GetPerformanceCounter();
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        input.setWindowSize(e.window.data1, e.window.data2);
                    if (e.type == SDL_WINDOWEVENT && windowNeedsRedraw(e.window.event)) renderer->invalidate();
                    input.feed(e, game.input());
                    if (e.type == SDL_QUIT) running = false;
                }
                game.frame();
                // A frame that would look as the last one is neither drawn nor presented; the
                // game itself (input, network, timers, transitions, the tick) ran all the same.
                bool drew = renderer->drawIfChanged(game.stage());
                if (drew) renderer->present();
                if (!running) game.frame(); // lets the exit event reach the game
                Uint64 spent = SDL_GetPerformanceCounter() - frameStart;
                // Without a present, vsync does not hold the loop either.
                if ((!paced || !drew) && spent < frameTicks)
                    SDL_Delay(static_cast<Uint32>((frameTicks - spent) * 1000 / SDL_GetPerformanceFrequency()));
            }
        }
    }
    game.system().setFullScreenSwitch({}); // the window goes; the game may outlive it
    SDL_DestroyWindow(window);
    return rc;
}

} // namespace

std::function<bool(bool)> windowFullScreenSwitch(SDL_Window* window)
{
    return [window](bool on) {
        if (!window || SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
        return ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) == on;
    };
}

int runShell(int argc, char** argv)
{
    ArgsResult parsed = parseArgs(argc, argv);
    if (parsed.error) {
        std::cerr << *parsed.error << "\n" << usageText(argv[0]);
        return 2;
    }
    const ShellArgs& a = parsed.args;
    if (a.help) {
        std::cout << usageText(argv[0]);
        return 0;
    }
    std::error_code ec;
    if (!a.resources.empty() && !std::filesystem::is_directory(a.resources, ec)) {
        std::cerr << "--resources: no folder at " << a.resources << "\n";
        return 2;
    }
    if (a.headless) {
        // Nothing may try to reach a display or a sound card.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    } else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cerr << "no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n" << headlessHint(argv[0]);
        return 1;
    } else if (std::string why = openDisplay(); !why.empty()) {
        // Checked before the game starts, so a run that cannot show anything writes nothing.
        std::cerr << why << "\n" << headlessHint(argv[0]);
        return 1;
    }
    int rc = 1;
    try {
        Game game(makeOptions(a));
        game.start();
        // SDL has no start event of its own; the game gets it with its first frame's input.
        game.input().push(SystemEvent{SystemEventType::applicationStart});
        rc = a.headless ? runHeadless(a, game) : runWindow(a, game);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        rc = 2;
    } catch (const std::exception& e) {
        std::cerr << "the game stopped: " << e.what() << "\n";
        rc = 1;
    }
    if (!a.headless) closeDisplay();
    return rc;
}

} // namespace kv
