#pragma once
// Helpers shared by the display, text and drawing tests: a temporary resource folder with
// images drawn by the test itself, and pixel reads.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/display/Image.h"
#include "platform/io/Files.h"

namespace kvtest {

namespace fs = std::filesystem;

struct Rgba {
    int r, g, b, a;
};

inline Rgba pixelAt(SDL_Surface* s, int x, int y)
{
    SDL_Surface* c = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch)[x];
    if (c != s) SDL_FreeSurface(c);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24)};
}

inline ::testing::AssertionResult near(Rgba got, Rgba want, int tol = 12)
{
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

// A fresh resource folder; images are drawn into it as PNG files.
struct ResDir {
    fs::path path;
    kv::Files files;

    ResDir() : path(make()), files(path / "docs", {path / "res"})
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        fs::create_directories(path / "res");
        fs::create_directories(path / "docs");
    }
    ~ResDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static fs::path make()
    {
        std::string t = (fs::temp_directory_path() / "kv-display-XXXXXX").string();
        return ::mkdtemp(t.data());
    }
    // Writes res/<name> as a w x h PNG whose pixel (x, y) is paint(x, y) as 0xAARRGGBB.
    void png(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& paint)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = paint(x, y);
        fs::create_directories((path / "res" / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (path / "res" / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    void solid(const std::string& name, int w, int h, uint32_t argb)
    {
        png(name, w, h, [argb](int, int) { return argb; });
    }
};

} // namespace kvtest
