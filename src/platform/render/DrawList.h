#pragma once
#include <SDL.h>

#include <vector>

#include "platform/display/DisplayObject.h"

namespace kv {

class ImageData;
struct TextLayout;
class Stage;
enum class Filter : uint8_t;

// One drawing step, in content coordinates. Pointers refer into the display tree: a list is
// valid until the tree changes, so build and execute it in the same frame.
struct DrawCmd {
    // Layer: the commands of list.layers[layer], drawn once into a screen-sized texture that is
    // copied in their place while they stay the same.
    enum class Type : uint8_t { Image, Text, Geometry, Layer };
    Type type = Type::Geometry;
    int clip = -1; // index into DrawList::clips; -1: none
    // Image and Text: the local box (l, t, w, h) mapped by m, showing the source pixels src.
    Affine m;
    float l = 0, t = 0, w = 0, h = 0;
    SDL_Rect src{0, 0, 0, 0};
    const ImageData* image = nullptr;
    const TextLayout* text = nullptr;
    uint64_t content = 0; // the image's content version or the text layout's serial
    Filter filter{};
    FillEffect effect;
    SDL_Color color{255, 255, 255, 255}; // fill colour times alpha
    // Geometry: coloured triangles; indices are relative to vfirst.
    int vfirst = 0, vcount = 0, ifirst = 0, icount = 0;
    int layer = -1;
};

struct DrawList {
    std::vector<DrawCmd> cmds;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    std::vector<SDL_Rect> clips;
    std::vector<DrawList> layers;
    void clear()
    {
        cmds.clear();
        verts.clear();
        indices.clear();
        clips.clear();
        layers.clear();
    }
};

// Walks the visible tree of the stage into draw commands: transforms and alphas multiplied
// down, clips intersected, objects wholly outside the screen or their clip left out, shapes
// turned into triangles, effects on shapes applied to their colours. Objects marked `cacheLayer`
// (with what they hold) go into layers: neighbours in paint order share one. Rasterises nothing.
void buildDrawList(const Stage& stage, DrawList& out);

// True when the two lists draw the same pixels: the same commands with the same pictures and
// texts (by content, not by address), vertices, indices and clips.
bool sameDrawing(const DrawList& a, const DrawList& b);

} // namespace kv
