/*
 * Decodes pictures into shared ARGB8888 pixels, caches them by resource name, cuts them into sheet
 * frames and shows them as still or animated display objects. The store hands out ImageData, which
 * an Image shows whole; a sheet adds frame rectangles that an Image or a Sprite picks from.
 * Decoding may run on worker threads, while the store's maps are touched only by the calling
 * thread. A sprite derives its frame from the time elapsed since a start point, so whatever
 * changes its position during play must also reset that start.
 */
#include "platform/display/Image.h"

#include <atomic>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Files.h"

namespace kv {

// ---- ImageData -----------------------------------------------------------------------------

namespace {
// Atomic because prefetch workers construct ImageData too, and two images must not draw the same
// number.
std::atomic<uint64_t> nextContentVersion{1};
} // namespace

ImageData::ImageData(SDL_Surface* s, std::string name)
    : surface_(s), version_(nextContentVersion++), w_(s->w), h_(s->h), name_(std::move(name)) {}

// The opaque area is measured from the pixels, so the cached box has to go together with the old
// version.
void ImageData::changed()
{
    version_ = nextContentVersion++;
    opaque_.reset();
}

ImageData::~ImageData()
{
    SDL_FreeSurface(surface_);
}

// The surface is consumed on failure as well: it is freed even when the conversion yields nothing.
// opaqueArea() relies on the 32-bit layout fixed here.
std::shared_ptr<ImageData> ImageData::fromSurface(SDL_Surface* s, std::string name)
{
    if (!s) return nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!c) return nullptr;
        s = c;
    }
    return std::shared_ptr<ImageData>(new ImageData(s, std::move(name)));
}

std::shared_ptr<ImageData> ImageData::load(const std::filesystem::path& p, std::string name)
{
    return fromSurface(IMG_Load(p.c_str()), std::move(name));
}

// Scans the pixels once and keeps the box until changed(). With no matching pixel the empty box is
// cached too.
Bounds ImageData::opaqueArea() const
{
    if (opaque_) return *opaque_;
    Bounds b;
    SDL_LockSurface(surface_);
    for (int yy = 0; yy < h_; ++yy) {
        // Rows are stepped by pitch, in bytes, since a surface may pad its rows.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + yy * surface_->pitch);
        for (int xx = 0; xx < w_; ++xx) {
            uint32_t p = row[xx];
            uint32_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, bl = p & 255;
            if (a >= 128 && std::max({r, g, bl}) >= 128) {
                b.add(xx, yy);
                // Both corners of the pixel are added, so a lone pixel at (3, 5) gives the box
                // 3..4 by 5..6, one unit wide instead of zero.
                b.add(xx + 1, yy + 1);
            }
        }
    }
    SDL_UnlockSurface(surface_);
    opaque_ = b;
    return b;
}

// ---- ImageStore ----------------------------------------------------------------------------

void ImageStore::prefetch(const std::string& name)
{
    if (cache_.count(name) || missing_.count(name) || pending_.count(name)) return;
    // An unresolved name is left for load(), which logs it and records it as missing.
    std::filesystem::path p = files_.resPath(name);
    if (p.empty()) return;
    // The decoders load lazily; that happens here, on this thread, not in two threads at once.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    // The worker gets copies of the path and name and touches no member, so the maps need no lock.
    pending_.emplace(name, std::async(std::launch::async, [p, name] { return ImageData::load(p, name); }));
}

// Blocks until the workers are done and drops their results without caching them; a later load()
// decodes again.
void ImageStore::waitPrefetches()
{
    for (auto& [name, f] : pending_)
        if (f.valid()) f.wait();
    pending_.clear();
}

std::shared_ptr<ImageData> ImageStore::load(const std::string& name)
{
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    // A failed name is not tried again until add() or clear() forgets the failure.
    if (missing_.count(name)) return nullptr;
    std::filesystem::path p = files_.resPath(name);
    std::shared_ptr<ImageData> d;
    if (auto it = pending_.find(name); it != pending_.end()) {
        // get() blocks until the worker is done and can be called only once, so the entry is
        // erased and the result moves to cache_.
        d = it->second.get();
        pending_.erase(it);
    } else if (!p.empty()) {
        d = ImageData::load(p, name);
    }
    if (!d) {
        SDL_Log("image not loaded: %s%s%s", name.c_str(), p.empty() ? " (not found)" : ": ", p.empty() ? "" : IMG_GetError());
        missing_.insert(name);
        return nullptr;
    }
    cache_[name] = d;
    return d;
}

// missing_ is not consulted: this asks for the resource, not whether it decoded.
bool ImageStore::exists(const std::string& name) const
{
    return cache_.count(name) || files_.resExists(name);
}

void ImageStore::add(const std::string& name, std::shared_ptr<ImageData> data)
{
    if (!data) return;
    // Without this, a name that failed earlier would stay in missing_ after its image arrived.
    missing_.erase(name);
    cache_[name] = std::move(data);
}

// ---- ImageSheet ----------------------------------------------------------------------------

std::shared_ptr<ImageSheet> ImageSheet::make(std::shared_ptr<ImageData> image, std::vector<SheetFrame> frames,
                                             double contentWidth, double contentHeight, Filter filter)
{
    if (!image) return nullptr;
    auto s = std::shared_ptr<ImageSheet>(new ImageSheet());
    // Must be computed before image is moved away below. An image 2048 pixels wide with a content
    // width of 1024 gives a scale of 2.
    s->sx_ = contentWidth > 0 ? image->width() / contentWidth : 1.0;
    s->sy_ = contentHeight > 0 ? image->height() / contentHeight : 1.0;
    s->image_ = std::move(image);
    s->frames_ = std::move(frames);
    s->filter_ = filter;
    return s;
}

std::shared_ptr<ImageSheet> ImageSheet::grid(std::shared_ptr<ImageData> image, int fw, int fh, int numFrames,
                                             double contentWidth, double contentHeight, Filter filter)
{
    if (!image || fw <= 0 || fh <= 0) return nullptr;
    double cw = contentWidth > 0 ? contentWidth : image->width();
    // The small addend keeps a quotient just under a whole number from losing a column. With width
    // 256 and cells of 64 there are 4 columns, so i = 5 lands at x = 64, y = 64.
    int cols = std::max(1, int(std::floor(cw / fw + 1e-9)));
    std::vector<SheetFrame> frames;
    for (int i = 0; i < numFrames; ++i) {
        SheetFrame f;
        f.x = (i % cols) * fw;
        f.y = (i / cols) * fh;
        f.width = fw;
        f.height = fh;
        frames.push_back(f);
    }
    return make(std::move(image), std::move(frames), contentWidth, contentHeight, filter);
}

const SheetFrame& ImageSheet::frame(int n) const
{
    static const SheetFrame none{};
    // Has to come before the clamp, whose upper bound would otherwise be 0, below its lower bound
    // of 1.
    if (frames_.empty()) return none;
    return frames_[size_t(std::clamp(n, 1, int(frames_.size())) - 1)];
}

// ---- Image ---------------------------------------------------------------------------------

std::shared_ptr<Image> Image::make(std::shared_ptr<ImageData> data, Filter filter)
{
    if (!data) return nullptr;
    auto im = std::shared_ptr<Image>(new Image());
    im->w_ = data->width();
    im->h_ = data->height();
    // The source rectangle is in image pixels and stays put when the box is resized, which is what
    // stretches the picture.
    im->srcW = data->width();
    im->srcH = data->height();
    im->data_ = std::move(data);
    im->filter_ = filter;
    return im;
}

std::shared_ptr<Image> Image::make(ImageStore& store, const std::string& name)
{
    return make(store.load(name), store.defaultFilter());
}

std::shared_ptr<Image> Image::make(ImageStore& store, const std::string& name, double w, double h)
{
    auto im = make(store, name);
    if (im) {
        im->w_ = w;
        im->h_ = h;
    }
    return im;
}

std::shared_ptr<Image> Image::make(std::shared_ptr<ImageSheet> sheet, int frame)
{
    if (!sheet || sheet->numFrames() == 0) return nullptr;
    auto im = make(sheet->image(), sheet->filter());
    const SheetFrame& f = sheet->frame(frame);
    // Frame coordinates are content units: at scale 2, a frame with x = 32 and width 32 reads
    // pixels 64 to 128, yet its box stays 32 wide.
    im->srcX = int(std::lround(f.x * sheet->pixelScaleX()));
    im->srcY = int(std::lround(f.y * sheet->pixelScaleY()));
    im->srcW = int(std::lround(f.width * sheet->pixelScaleX()));
    im->srcH = int(std::lround(f.height * sheet->pixelScaleY()));
    im->w_ = f.width;
    im->h_ = f.height;
    return im;
}

// ---- Sprite --------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::make(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences,
                                     std::shared_ptr<SpriteClock> clock)
{
    if (!sheet) return nullptr;
    auto s = std::shared_ptr<Sprite>(new Sprite());
    // seq() indexes seqs_ unchecked, so the list must never be empty. The stand-by sequence runs
    // over the whole sheet and loops forever.
    if (sequences.empty()) {
        SpriteSequence all;
        all.name = "default";
        all.count = std::max(1, sheet->numFrames());
        sequences.push_back(all);
    }
    s->sheet_ = std::move(sheet);
    s->seqs_ = std::move(sequences);
    if (clock) {
        // Sprite and clock hold each other weakly, so neither keeps the other alive.
        clock->sprites.push_back(s);
        s->clock_ = clock;
    }
    return s;
}

// Choosing the current sequence again also rewinds and stops it. Among equal names the first wins.
bool Sprite::setSequence(const std::string& name)
{
    for (size_t i = 0; i < seqs_.size(); ++i) {
        if (seqs_[i].name == name) {
            cur_ = i;
            frame_ = 1;
            playing_ = false;
            pendingStart_ = false;
            baseIndex_ = absIndex_ = 0;
            finished_ = false;
            return true;
        }
    }
    return false;
}

double Sprite::clockNow() const
{
    auto c = clock_.lock();
    return c ? c->nowMs : 0.0;
}

// Makes the shown frame the new origin, so time spent paused is not counted and that frame gets
// its full duration again. With no clock the start time is unknown until advance() supplies one.
void Sprite::restartTiming()
{
    baseIndex_ = absIndex_;
    if (clock_.expired()) {
        pendingStart_ = true;
    } else {
        pendingStart_ = false;
        startMs_ = clockNow();
    }
}

void Sprite::play()
{
    // Repeated calls during play leave the timing alone.
    if (playing_) return;
    if (finished_) { // a finished run plays again from the start
        finished_ = false;
        absIndex_ = 0;
        frame_ = 1;
    }
    playing_ = true;
    restartTiming();
}

void Sprite::pause()
{
    playing_ = false;
    pendingStart_ = false;
}

void Sprite::setFrame(int f)
{
    int n = seq().frameCount();
    frame_ = std::clamp(f, 1, n);
    finished_ = false;
    // Keeps the pass and replaces only the place in it: with n = 4 and absIndex_ = 9 (third pass),
    // frame 4 gives 8 + 3 = 11.
    absIndex_ = (absIndex_ / n) * n + frame_ - 1;
    if (playing_) restartTiming();
}

// Computes the position from total elapsed time instead of stepping, so a late call skips frames
// and does not drift. With 100 ms frames, 250 ms after a start at index 0 gives index 2, frame 3.
void Sprite::advance(double nowMs)
{
    if (!playing_) return;
    if (pendingStart_) {
        pendingStart_ = false;
        startMs_ = nowMs;
    }
    const SpriteSequence& s = seq();
    int n = s.frameCount();
    long long idx = baseIndex_ + (long long)std::floor(std::max(0.0, nowMs - startMs_) / s.frameTime() + 1e-9);
    // With 2 loops of 4 frames the run ends at index 8 and is held at 7, which is frame 4.
    if (s.loopCount > 0 && idx >= (long long)s.loopCount * n) {
        // Every pass has had its full time: the run is over and stays on its last frame.
        idx = (long long)s.loopCount * n - 1;
        playing_ = false;
        finished_ = true;
    }
    absIndex_ = idx;
    frame_ = int(idx % n) + 1;
}

} // namespace kv
