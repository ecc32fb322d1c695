#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <future>
#include <unordered_set>
#include <vector>

#include "platform/display/DisplayObject.h"

struct SDL_Surface;

namespace kv {

class Files;

// Texture filtering, fixed when an image is loaded (pixel art uses Nearest).
enum class Filter : uint8_t { Linear, Nearest };

// Decoded pixels of one image file (ARGB8888), shared by every object that shows it.
class ImageData : public std::enable_shared_from_this<ImageData> {
public:
    ~ImageData();
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    // Takes ownership of the surface (converted to ARGB8888); null when it is null.
    static std::shared_ptr<ImageData> fromSurface(SDL_Surface* s, std::string name);
    // Null when the file cannot be read or decoded.
    static std::shared_ptr<ImageData> load(const std::filesystem::path& p, std::string name);

    int width() const { return w_; }
    int height() const { return h_; }
    SDL_Surface* surface() const { return surface_; }
    const std::string& name() const { return name_; }
    // Pixel box of the "on" area: pixels that are opaque (alpha >= 128) and light (a channel
    // >= 128), so a white-on-black mask and a shape on a transparent ground both work.
    Bounds opaqueArea() const;
    // Names what the pixels hold now, unique across all images of the run: code that draws into
    // the surface in place calls changed(), so that a screen showing it is drawn again.
    uint64_t contentVersion() const { return version_; }
    void changed();

private:
    ImageData(SDL_Surface* s, std::string name);
    SDL_Surface* surface_;
    uint64_t version_;
    int w_, h_;
    std::string name_;
    mutable std::optional<Bounds> opaque_;
};

// Loads images by resource name through Files, once each; remembers the default filter that
// images made from now on get (switched around pixel-art loads).
class ImageStore {
public:
    explicit ImageStore(const Files& files) : files_(files) {}
    void setDefaultFilter(Filter f) { filter_ = f; }
    Filter defaultFilter() const { return filter_; }

    // Null when the name is refused, missing or undecodable (logged once per name).
    std::shared_ptr<ImageData> load(const std::string& name);
    // Whether the resource exists, without decoding it.
    bool exists(const std::string& name) const;
    // Makes a generated image available under a name.
    void add(const std::string& name, std::shared_ptr<ImageData> data);
    // Starts decoding a large picture on a worker thread, so that the load that asks for it
    // later finds it ready; load() waits for it when it is not done yet.
    void prefetch(const std::string& name);
    void clear()
    {
        waitPrefetches();
        cache_.clear();
        missing_.clear();
    }
    ~ImageStore() { waitPrefetches(); }
    size_t size() const { return cache_.size(); }

private:
    const Files& files_;
    Filter filter_ = Filter::Linear;
    std::unordered_map<std::string, std::shared_ptr<ImageData>> cache_;
    std::unordered_set<std::string> missing_;
    std::unordered_map<std::string, std::future<std::shared_ptr<ImageData>>> pending_;
    void waitPrefetches();
};

// One frame of a sheet, in the sheet's content units. A trimmed frame keeps only the
// (x, y, width, height) part of a sourceWidth x sourceHeight picture, placed at sourceX, sourceY.
struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0; // source size 0: untrimmed
    int fullWidth() const { return sourceWidth > 0 ? sourceWidth : width; }
    int fullHeight() const { return sourceHeight > 0 ? sourceHeight : height; }
};

// An image cut into numbered frames (numbered from 1).
class ImageSheet {
public:
    // contentWidth/Height: the size the frame coordinates refer to (0: the image's own size).
    static std::shared_ptr<ImageSheet> make(std::shared_ptr<ImageData> image, std::vector<SheetFrame> frames,
                                            double contentWidth = 0, double contentHeight = 0,
                                            Filter filter = Filter::Linear);
    // Equal cells of frameWidth x frameHeight, row by row from the top left.
    static std::shared_ptr<ImageSheet> grid(std::shared_ptr<ImageData> image, int frameWidth, int frameHeight,
                                            int numFrames, double contentWidth = 0, double contentHeight = 0,
                                            Filter filter = Filter::Linear);

    int numFrames() const { return int(frames_.size()); }
    // Frame n (1-based), clamped into range; a sheet without frames answers an empty frame.
    const SheetFrame& frame(int n) const;
    const std::shared_ptr<ImageData>& image() const { return image_; }
    Filter filter() const { return filter_; }
    // Image pixels per content unit.
    double pixelScaleX() const { return sx_; }
    double pixelScaleY() const { return sy_; }

private:
    ImageSheet() = default;
    std::shared_ptr<ImageData> image_;
    std::vector<SheetFrame> frames_;
    Filter filter_ = Filter::Linear;
    double sx_ = 1, sy_ = 1;
};

// A picture: a whole image (natural size or stretched) or one frame of a sheet.
class Image : public DisplayObject {
public:
    // Null when the image cannot be loaded. The store's current default filter applies.
    static std::shared_ptr<Image> make(ImageStore& store, const std::string& name);
    static std::shared_ptr<Image> make(ImageStore& store, const std::string& name, double w, double h);
    static std::shared_ptr<Image> make(std::shared_ptr<ImageData> data, Filter filter = Filter::Linear);
    static std::shared_ptr<Image> make(std::shared_ptr<ImageSheet> sheet, int frame);
    // Whether the image resource exists; does not load it.
    static bool exists(const ImageStore& store, const std::string& name) { return store.exists(name); }

    DisplayKind kind() const override { return DisplayKind::Image; }
    bool hasFill() const override { return true; }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setWidth(double w) override { w_ = w; }
    void setHeight(double h) override { h_ = h; }
    Bounds localBox() const override { return anchoredBox(w_, h_); }

    const std::shared_ptr<ImageData>& data() const { return data_; }
    Filter filter() const { return filter_; }
    // Pixel rectangle of the image shown (whole image or a frame).
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;

private:
    Image() = default;
    std::shared_ptr<ImageData> data_;
    Filter filter_ = Filter::Linear;
    double w_ = 0, h_ = 0;
};

// A named run of sheet frames. Either start + count (consecutive) or an explicit frame list.
// time: milliseconds for one pass over all its frames (0: 1000/30 ms a frame).
// loopCount: passes to play, 0 = forever.
struct SpriteSequence {
    std::string name;
    int start = 1;
    int count = 1;
    std::vector<int> frames;
    double time = 0;
    int loopCount = 0;

    int frameCount() const { return frames.empty() ? std::max(count, 1) : int(frames.size()); }
    int sheetFrame(int i) const { return frames.empty() ? start + i : frames[size_t(i)]; } // i from 0
    double frameTime() const { return time > 0 ? time / frameCount() : 1000.0 / 30.0; }
};

class Sprite;
// The frame time that sprites read when they start, and the sprites it advances (filled by the
// sprites themselves; driven by the SpriteAnimator of the frame loop).
struct SpriteClock {
    double nowMs = 0;
    std::vector<std::weak_ptr<Sprite>> sprites;
};

// An animated frame of a sheet. Its box is the current frame's untrimmed size; mirror with
// xScale = -1. Without a clock it advances only through advance().
class Sprite : public DisplayObject {
public:
    static std::shared_ptr<Sprite> make(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences,
                                        std::shared_ptr<SpriteClock> clock = nullptr);

    DisplayKind kind() const override { return DisplayKind::Sprite; }
    bool hasFill() const override { return true; }
    double width() const override { return sheet_ ? sheet_->frame(sheetFrame()).fullWidth() : 0; }
    double height() const override { return sheet_ ? sheet_->frame(sheetFrame()).fullHeight() : 0; }
    Bounds localBox() const override { return anchoredBox(width(), height()); }

    // Switches to a sequence by name, shows its first frame and stops; false (nothing changes)
    // when the sprite has no sequence of that name.
    bool setSequence(const std::string& name);
    // Plays from the current frame; after a finished run, from the first frame again.
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    // Frame within the current sequence, from 1.
    int frame() const { return frame_; }
    void setFrame(int f);
    int numFrames() const { return seq().frameCount(); }
    const std::string& sequence() const { return seq().name; }
    // Frame number in the sheet that is shown.
    int sheetFrame() const { return seq().sheetFrame(frame_ - 1); }
    const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
    const std::vector<SpriteSequence>& sequences() const { return seqs_; }

    // Moves the animation to the given frame time.
    void advance(double nowMs);

private:
    Sprite() = default;
    const SpriteSequence& seq() const { return seqs_[cur_]; }
    double clockNow() const;
    void restartTiming();

    std::shared_ptr<ImageSheet> sheet_;
    std::vector<SpriteSequence> seqs_;
    std::weak_ptr<SpriteClock> clock_;
    size_t cur_ = 0;
    int frame_ = 1;
    bool playing_ = false;
    bool finished_ = false;
    bool pendingStart_ = false; // started without a clock: the next advance() fixes the start
    double startMs_ = 0;
    long long baseIndex_ = 0; // frames already played before startMs_ (over every pass)
    long long absIndex_ = 0;  // the shown frame, counted over every pass
};

} // namespace kv
