/*
 * Plays draw lists through an SDL renderer, either on a window or on a surface of its own, and
 * caches the textures they need. draw and drawIfChanged build the list and hand it to execute,
 * which clears the target and lets runCmds issue the commands. Images and texts get their textures
 * on first use, and layers are drawn into target textures that are reused while their commands
 * stay the same. Textures belong to the SDL renderer, so clearCache has to run before that
 * renderer is destroyed. Showing the result is a separate step, present.
 */
#include "platform/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/display/Image.h"
#include "platform/display/Text.h"

namespace kv {

namespace {

// Applies a colour matrix to every pixel of an ARGB8888 surface, in place.
void applyEffect(SDL_Surface* s, const FillEffect& e)
{
    ColorMatrix m = e.matrix();
    if (m.identity()) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch, since a surface may pad them beyond w pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            float in[3] = {float((p >> 16) & 255), float((p >> 8) & 255), float(p & 255)};
            uint32_t out[3];
            for (int i = 0; i < 3; ++i) {
                // The fourth column is an offset in units of full brightness. A row of -1, 0, 0, 1
                // inverts: red 55 becomes -55 + 255 = 200.
                float v = m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2] + m.m[i][3] * 255.f;
                // Without the clamp a value outside 0 to 255 would spill into the neighbouring
                // channels when packed.
                out[i] = uint32_t(std::clamp(std::lround(v), 0L, 255L));
            }
            row[x] = (a << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
        }
    }
    SDL_UnlockSurface(s);
}

} // namespace

// Falls back to software drawing when no accelerated renderer can be had, and returns null when
// that fails too. The window is borrowed and must outlive the result; the SDL renderer is owned.
std::unique_ptr<Renderer> Renderer::forWindow(SDL_Window* window, bool vsync)
{
    if (!window) return nullptr;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) {
        SDL_Log("accelerated renderer not available (%s); drawing in software", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) return nullptr;
    auto out = std::unique_ptr<Renderer>(new Renderer());
    out->r_ = r;
    out->window_ = window;
    return out;
}

// Shares its set-up with resizeOffscreen. If that fails midway, the destructor frees what was
// already made.
std::unique_ptr<Renderer> Renderer::offscreen(int width, int height)
{
    auto out = std::unique_ptr<Renderer>(new Renderer());
    if (!out->resizeOffscreen(width, height)) return nullptr;
    return out;
}

bool Renderer::resizeOffscreen(int width, int height)
{
    // A renderer on a window is refused, as are empty sizes; the current target is then left
    // untouched.
    if (window_ || width <= 0 || height <= 0) return false;
    // Order matters: textures go before the renderer that made them, and the renderer before the
    // surface it draws into.
    clearCache();
    if (r_) SDL_DestroyRenderer(r_);
    if (surface_) SDL_FreeSurface(surface_);
    // Cleared at once, so that a failure below leaves no dangling pointer for the destructor to
    // free again.
    r_ = nullptr;
    shownW_ = shownH_ = -1;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    r_ = SDL_CreateSoftwareRenderer(surface_);
    return r_ != nullptr;
}

Renderer::~Renderer()
{
    clearCache();
    if (r_) SDL_DestroyRenderer(r_);
    if (surface_) SDL_FreeSurface(surface_);
}

// In pixels of the output, not content units; 0 when there is no SDL renderer.
int Renderer::width() const
{
    int w = 0, h = 0;
    if (r_) SDL_GetRendererOutputSize(r_, &w, &h);
    return w;
}

int Renderer::height() const
{
    int w = 0, h = 0;
    if (r_) SDL_GetRendererOutputSize(r_, &w, &h);
    return h;
}

// Image and text entries are stored only after a successful upload, so their textures are not
// null; a layer slot may be without one. Marking the state dirty makes the next drawIfChanged draw
// in full.
void Renderer::clearCache()
{
    for (auto& [k, t] : images_) SDL_DestroyTexture(t.tex);
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
    for (auto& l : layers_)
        if (l.tex) SDL_DestroyTexture(l.tex);
    images_.clear();
    texts_.clear();
    layers_.clear();
    dirty_ = true;
}

// The caller keeps the surface and owns the returned texture; null means failure. An effect is
// worked into a converted copy, because the source may also be drawn plain or with other effects.
SDL_Texture* Renderer::upload(SDL_Surface* s, const FillEffect& e, Filter f)
{
    SDL_Texture* t = nullptr;
    if (e.kind == EffectKind::None) {
        t = SDL_CreateTextureFromSurface(r_, s);
    } else {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!copy) return nullptr;
        applyEffect(copy, e);
        t = SDL_CreateTextureFromSurface(r_, copy);
        SDL_FreeSurface(copy);
    }
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The scale mode is a property of the texture, which is why the filter is part of the image
    // cache's key.
    SDL_SetTextureScaleMode(t, f == Filter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    ++frame_.textureUploads;
    ++total_.textureUploads;
    return t;
}

Renderer::Tex* Renderer::imageTexture(const DrawCmd& c)
{
    // One picture can have several textures, one for each pairing of filter and effect it is drawn
    // with.
    ImageKey key{c.image, c.filter, c.effect.key()};
    auto it = images_.find(key);
    if (it != images_.end() && it->second.owner.expired()) { // another image now lives at that address
        SDL_DestroyTexture(it->second.tex);
        images_.erase(it);
        it = images_.end();
    }
    if (it == images_.end()) {
        Tex t;
        t.tex = upload(c.image->surface(), c.effect, c.filter);
        if (!t.tex) return nullptr;
        t.w = c.image->width();
        t.h = c.image->height();
        // The weak reference tells a live image from a new one at the same address without keeping
        // it alive. It requires the image to be held by a shared_ptr; otherwise it would count as
        // expired at once and be uploaded again on each use.
        t.owner = c.image->weak_from_this();
        it = images_.emplace(key, t).first;
    }
    // Marks the entry as used in this frame, which purge goes by.
    it->second.used = frameNo_;
    return &it->second;
}

Renderer::Tex* Renderer::textTexture(const DrawCmd& c)
{
    const TextLayout& l = *c.text;
    if (!l.fonts) return nullptr;
    uint64_t ek = c.effect.key();
    std::string effKey;
    // A suffix sets apart textures of one text under different effects. Without an effect the
    // layout's own key is used directly, sparing a string copy.
    if (ek) effKey = l.key + '#' + std::to_string(ek);
    const std::string& key = ek ? effKey : l.key;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        SDL_Surface* s = l.fonts->rasterize(l);
        if (!s) return nullptr;
        ++frame_.textRasterisations;
        ++total_.textRasterisations;
        Tex t;
        t.tex = upload(s, c.effect, Filter::Linear);
        // The size is read before the surface is freed, and the surface is freed before the upload
        // is checked, so a failed upload does not leak it.
        t.w = s->w;
        t.h = s->h;
        SDL_FreeSurface(s);
        if (!t.tex) return nullptr;
        it = texts_.emplace(key, t).first;
    }
    it->second.used = frameNo_;
    return &it->second;
}

void Renderer::drawTextured(SDL_Texture* tex, int texW, int texH, const DrawCmd& c)
{
    // Commands may share a cached texture, so the colour left by an earlier one has to be
    // overwritten.
    SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(tex, c.color.a);
    const Affine& m = c.m;
    const SDL_Rect& src = c.src;
    ++frame_.drawCalls;
    // Squared size of the matrix, so that the right-angle test below is relative and works for
    // tiny and huge scales alike.
    double scale2 = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    if (std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9) {
        // Axis-aligned, possibly mirrored.
        double x0 = m.a * c.l + m.tx, y0 = m.d * c.t + m.ty, w = m.a * c.w, h = m.d * c.h;
        int flip = SDL_FLIP_NONE;
        // SDL wants positive sizes, so a mirror becomes a flip. With a = -1, tx = 100 and a box
        // from 0 to 20, x0 is 100 and w is -20; the result is x 80, width 20, flipped.
        if (w < 0) { x0 += w; w = -w; flip |= SDL_FLIP_HORIZONTAL; }
        if (h < 0) { y0 += h; h = -h; flip |= SDL_FLIP_VERTICAL; }
        SDL_FRect dst{float(x0), float(y0), float(w), float(h)};
        if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(r_, tex, &src, &dst);
        else SDL_RenderCopyExF(r_, tex, &src, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
        return;
    }
    // The matrix columns (a, b) and (c, d) are at right angles when their dot product is about
    // zero; such a box stays a rectangle.
    if (std::abs(m.a * m.c + m.b * m.d) <= 1e-6 * scale2) {
        // Rotation with scale (and a mirror): SDL turns the box about its centre.
        double ang = std::atan2(m.b, m.a), sx = std::hypot(m.a, m.b);
        // The second column measured along the turned y axis; a negative value means a mirror. For
        // a quarter turn (a 0, b 1, c -1, d 0) the angle is 90 degrees and sx and sy are both 1.
        double sy = -std::sin(ang) * m.c + std::cos(ang) * m.d;
        // The centre is the point SDL's turn leaves in place, so the unturned box is laid around
        // the mapped centre.
        Point ctr = m.apply(c.l + c.w / 2.0, c.t + c.h / 2.0);
        double dw = sx * c.w, dh = std::abs(sy) * c.h;
        SDL_FRect dst{float(ctr.x - dw / 2), float(ctr.y - dh / 2), float(dw), float(dh)};
        SDL_RenderCopyExF(r_, tex, &src, &dst, ang * 180.0 / M_PI, nullptr, sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }
    // Skewed (non-uniform scale under a rotation): two textured triangles.
    float u0 = float(src.x) / texW, v0 = float(src.y) / texH, u1 = float(src.x + src.w) / texW,
          v1 = float(src.y + src.h) / texH;
    SDL_Color col{255, 255, 255, 255};
    // Corners run top left, top right, bottom right, bottom left; the indices split the quad along
    // the diagonal from 0 to 2.
    Point p[4] = {m.apply(c.l, c.t), m.apply(c.l + c.w, c.t), m.apply(c.l + c.w, c.t + c.h), m.apply(c.l, c.t + c.h)};
    SDL_Vertex v[4] = {{{float(p[0].x), float(p[0].y)}, col, {u0, v0}},
                       {{float(p[1].x), float(p[1].y)}, col, {u1, v0}},
                       {{float(p[2].x), float(p[2].y)}, col, {u1, v1}},
                       {{float(p[3].x), float(p[3].y)}, col, {u0, v1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
}

void Renderer::draw(const Stage& stage)
{
    dirty_ = true; // what drawIfChanged showed last is no longer on the target
    buildDrawList(stage, list_);
    if (window_ && stage.contentWidth() > 0 && stage.contentHeight() > 0) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r_, &w, &h);
        // Set on each draw because the window can change size: content 960 wide on 1920 pixels
        // gives scale 2. Offscreen targets keep their scale, so there a content unit is a pixel.
        SDL_RenderSetScale(r_, float(w / stage.contentWidth()), float(h / stage.contentHeight()));
    }
    execute(list_, stage.background);
}

// Returns false, having issued no drawing, when list, output size and background all match what
// was last drawn here. The list is built either way, as it is what gets compared.
bool Renderer::drawIfChanged(const Stage& stage)
{
    buildDrawList(stage, list_);
    int w = 0, h = 0;
    if (window_) SDL_GetRendererOutputSize(r_, &w, &h);
    else w = width(), h = height();
    const Color& bg = stage.background;
    // The cheap tests come first; the lists are compared only when all of them pass.
    bool same = !dirty_ && w == shownW_ && h == shownH_ && bg.r == shownClear_.r && bg.g == shownClear_.g &&
                bg.b == shownClear_.b && bg.a == shownClear_.a && sameDrawing(list_, shown_);
    if (same) {
        ++skipped_;
        frame_ = {};
        return false;
    }
    if (window_ && stage.contentWidth() > 0 && stage.contentHeight() > 0)
        SDL_RenderSetScale(r_, float(w / stage.contentWidth()), float(h / stage.contentHeight()));
    execute(list_, bg);
    // The new list becomes the reference without a copy, and the old one's buffers are reused by
    // the next build, which clears them first.
    std::swap(list_, shown_);
    dirty_ = false;
    shownW_ = w;
    shownH_ = h;
    shownClear_ = bg;
    return true;
}

void Renderer::execute(const DrawList& list, Color clear)
{
    ++frameNo_;
    frame_ = {};
    SDL_RenderSetClipRect(r_, nullptr);
    auto u = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    SDL_SetRenderDrawColor(r_, u(clear.r), u(clear.g), u(clear.b), u(clear.a));
    SDL_RenderClear(r_);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    runCmds(list);
    // Uploads and text rasterisations were added to the totals where they happened; adding them
    // here would count them twice.
    total_.commands += frame_.commands;
    total_.drawCalls += frame_.drawCalls;
    if (frameNo_ % 60 == 0) purge();
}

void Renderer::drawLayer(const DrawList& layer, size_t index)
{
    // Layers are matched to their textures by position in the list. The reference is taken after
    // the resize, which may move the elements; it then holds because built layers contain no
    // layers of their own.
    if (layers_.size() <= index) layers_.resize(index + 1);
    LayerTex& L = layers_[index];
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r_, &sx, &sy);
    bool fresh = L.tex && L.w == w && L.h == h && L.sx == sx && L.sy == sy && sameDrawing(layer, L.shown);
    if (!fresh) {
        // Only a new output size needs a new texture; changed commands or another scale are drawn
        // into the old one.
        if (L.tex && (L.w != w || L.h != h)) {
            SDL_DestroyTexture(L.tex);
            L.tex = nullptr;
        }
        if (!L.tex) {
            L.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (L.tex) SDL_SetTextureBlendMode(L.tex, SDL_BLENDMODE_BLEND);
        }
        if (!L.tex || SDL_SetRenderTarget(r_, L.tex) != 0) {
            // No texture to draw into: the layer is drawn straight, as any other commands.
            runCmds(layer);
            return;
        }
        L.w = w, L.h = h, L.sx = sx, L.sy = sy;
        // Set again after the change of target, so the layer is drawn at the output's full
        // resolution.
        SDL_RenderSetScale(r_, sx, sy);
        // Cleared to transparent, so that what was painted before the layer shows through where it
        // is empty.
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
        SDL_RenderClear(r_);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        runCmds(layer);
        SDL_SetRenderTarget(r_, nullptr);
        SDL_RenderSetScale(r_, sx, sy);
        // A copy is kept for the next frame's comparison. Its picture and text pointers may go
        // stale, but sameDrawing does not follow them.
        L.shown = layer;
        ++frame_.layerRedraws;
    }
    SDL_RenderCopy(r_, L.tex, nullptr, nullptr);
    ++frame_.drawCalls;
}

void Renderer::runCmds(const DrawList& list)
{
    // Remembers the clip now set, so that SDL is told only about changes; -1 matches the reset
    // below.
    int clip = -1;
    SDL_RenderSetClipRect(r_, nullptr);
    for (const DrawCmd& c : list.cmds) {
        if (c.clip != clip) {
            clip = c.clip;
            SDL_RenderSetClipRect(r_, clip < 0 ? nullptr : &list.clips[size_t(clip)]);
        }
        ++frame_.commands;
        switch (c.type) {
        case DrawCmd::Type::Geometry:
            if (c.icount > 0) {
                // The pointers are moved to the command's own range, which is why its indices
                // count from vfirst.
                SDL_RenderGeometry(r_, nullptr, list.verts.data() + c.vfirst, c.vcount, list.indices.data() + c.ifirst,
                                   c.icount);
                ++frame_.drawCalls;
            }
            break;
        case DrawCmd::Type::Image:
            // If no texture can be made, this command is skipped and the rest of the list still
            // runs.
            if (Tex* t = imageTexture(c)) drawTextured(t->tex, t->w, t->h, c);
            break;
        case DrawCmd::Type::Text:
            if (Tex* t = textTexture(c)) drawTextured(t->tex, t->w, t->h, c);
            break;
        case DrawCmd::Type::Layer:
            if (c.layer >= 0 && size_t(c.layer) < list.layers.size()) drawLayer(list.layers[size_t(c.layer)], size_t(c.layer));
            // The layer drew on its own target: the clip of this list is set again.
            SDL_RenderSetClipRect(r_, clip < 0 ? nullptr : &list.clips[size_t(clip)]);
            break;
        }
    }
    SDL_RenderSetClipRect(r_, nullptr);
}

// Frees textures unused for more than keepFrames_ frames, and those of images that no longer
// exist. Were keepFrames_ 50, an entry last used in frame 100 would go in frame 180, the first
// multiple of 60 past 150.
void Renderer::purge()
{
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->second.owner.expired() || it->second.used + keepFrames_ < frameNo_) {
            SDL_DestroyTexture(it->second.tex);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Text entries have no owner to check; age alone decides.
        if (it->second.used + keepFrames_ < frameNo_) {
            SDL_DestroyTexture(it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::present()
{
    // Offscreen there is nothing to show, but SDL may still hold queued commands, and the flush
    // gets them into the surface.
    if (window_) SDL_RenderPresent(r_);
    else SDL_RenderFlush(r_);
}

// The caller owns the returned surface and must free it; null means failure. Offscreen it is a
// copy, so later drawing does not alter it.
SDL_Surface* Renderer::readPixels()
{
    if (!r_) return nullptr;
    if (surface_) {
        // Queued commands must reach the surface before it is copied.
        SDL_RenderFlush(r_);
        return SDL_DuplicateSurface(surface_);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// False when the pixels cannot be read or the file cannot be written.
bool Renderer::savePNG(const std::string& path)
{
    SDL_Surface* s = readPixels();
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace kv
