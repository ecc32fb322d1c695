#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/DrawList.h"

namespace kv {

class Stage;

// What drawing cost in the last frame (and in total), for benchmarks and tests.
struct RenderStats {
    int textureUploads = 0;     // textures made from pixels (images, effect copies, texts)
    int textRasterisations = 0; // texts turned into pixels
    int commands = 0;           // draw commands executed
    int drawCalls = 0;          // SDL drawing calls
    int layerRedraws = 0;       // cached layers drawn afresh into their textures
};

// Draws a stage with SDL2: into a window (accelerated renderer, software as fall-back) or onto
// an offscreen ARGB8888 surface with SDL's software renderer, which needs no display.
// Textures are cached: images per file and filter, effect copies per image and effect
// parameters, texts per layout; entries unused for a while are dropped.
class Renderer {
public:
    // The renderer does not own the window.
    static std::unique_ptr<Renderer> forWindow(SDL_Window* window, bool vsync = true);
    static std::unique_ptr<Renderer> offscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the draw list and draws it (clearing to the stage's background). Call present()
    // afterwards for a window.
    void draw(const Stage& stage);
    // The same, unless the frame would look exactly as the one drawn last (the same draw list,
    // background and output size) and nothing asked for a redraw: then nothing is drawn and the
    // answer is false, so the caller does not present either. An idle screen costs no drawing.
    bool drawIfChanged(const Stage& stage);
    // The window was exposed, restored or focused: the next drawIfChanged draws whatever it holds.
    void invalidate() { dirty_ = true; }
    // Frames that drawIfChanged skipped so far.
    uint64_t skippedFrames() const { return skipped_; }
    void execute(const DrawList& list, Color clear);
    void present();

    // The pixels drawn so far, as a new ARGB8888 surface (the caller frees it).
    SDL_Surface* readPixels();
    bool savePNG(const std::string& path);

    // Output size in pixels (an offscreen surface can be resized).
    int width() const;
    int height() const;
    bool resizeOffscreen(int width, int height);
    bool isOffscreen() const { return surface_ != nullptr; }

    const RenderStats& frameStats() const { return frame_; }
    const RenderStats& totalStats() const { return total_; }
    size_t cachedTextures() const { return images_.size() + texts_.size(); }
    // Frames a texture may go unused before it is dropped.
    void setKeepFrames(uint64_t frames) { keepFrames_ = frames; }
    void clearCache();

    SDL_Renderer* sdl() const { return r_; }

private:
    Renderer() = default;
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        std::weak_ptr<const ImageData> owner;
    };
    struct ImageKey {
        const ImageData* image;
        Filter filter;
        uint64_t effect;
        bool operator==(const ImageKey&) const = default;
    };
    struct ImageKeyHash {
        size_t operator()(const ImageKey& k) const
        {
            return std::hash<const void*>()(k.image) ^ (std::hash<uint64_t>()(k.effect) * 31u) ^ size_t(k.filter);
        }
    };

    Tex* imageTexture(const DrawCmd& c);
    Tex* textTexture(const DrawCmd& c);
    SDL_Texture* upload(SDL_Surface* s, const FillEffect& e, Filter f);
    void drawTextured(SDL_Texture* tex, int texW, int texH, const DrawCmd& c);
    void runCmds(const DrawList& list);
    void drawLayer(const DrawList& layer, size_t index);
    struct LayerTex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        float sx = 1, sy = 1;
        DrawList shown;
    };
    std::vector<LayerTex> layers_;
    void purge();

    SDL_Renderer* r_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // offscreen target
    std::unordered_map<ImageKey, Tex, ImageKeyHash> images_;
    std::unordered_map<std::string, Tex> texts_;
    DrawList list_, shown_;
    bool dirty_ = true;
    uint64_t skipped_ = 0;
    Color shownClear_{};
    int shownW_ = -1, shownH_ = -1;
    RenderStats frame_, total_;
    uint64_t frameNo_ = 0, keepFrames_ = 600;
};

} // namespace kv
