/*
 * Saves canvases as PNG or JPEG below one root folder. Both calls refuse an empty canvas, let
 * `prepare` check and claim the path, copy the pixels to an SDL surface, and save through a
 * temporary file. The claimed paths are shared between threads and changed only under the mutex.
 * Copying and encoding happen after the lock is released, so threads can do that part side by
 * side.
 */
#include "Writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kv::artgen {

namespace fs = std::filesystem;

fs::path Writer::prepare(const std::string& rel) {
  fs::path p(rel);
  // Joining an absolute path with `/` would drop `root_` altogether.
  if (rel.empty() || p.is_absolute()) throw std::runtime_error("not a relative resource path: " + rel);
  for (const auto& part : p)
    if (part == ".." || part == ".") throw std::runtime_error("resource path leaves its folder: " + rel);
  fs::path full = root_ / p;
  // Held over the duplicate check and the insertion, so two threads cannot both claim one path.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!seen_.insert(rel).second) throw std::runtime_error("picture made twice: " + rel);
  fs::create_directories(full.parent_path());
  // Kept sorted, so a family writing from several threads still lists the same paths in the
  // same order on every run.
  written_.insert(std::lower_bound(written_.begin(), written_.end(), rel), rel);
  return full;
}

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface toSurface(const Canvas& c, bool alpha) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, c.w(), c.h(), alpha ? 32 : 24,
                                           alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24));
  if (!s) throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
  for (int y = 0; y < c.h(); ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    for (int x = 0; x < c.w(); ++x) {
      Rgba p = c.get(x, y);
      if (alpha) {
        // Clear pixels carry no colour, so equal pictures give equal files.
        if (p.a == 0) p = kClear;
        uint8_t v[4] = {p.r, p.g, p.b, p.a};
        std::memcpy(row + x * 4, v, 4);
      } else {
        uint8_t v[3] = {p.r, p.g, p.b};
        std::memcpy(row + x * 3, v, 3);
      }
    }
  }
  return s;
}

// Writes beside the target and renames, so that a running game never reads half a file.
template <class F>
void writeAtomically(const fs::path& full, F save) {
  fs::path tmp = full;
  // "a.png" is saved as "a.png.part" in the same folder, which keeps the rename within one file
  // system.
  tmp += ".part";
  if (save(tmp.string().c_str()) != 0) throw std::runtime_error("cannot write " + full.string() + ": " + IMG_GetError());
  fs::rename(tmp, full);
}

}  // namespace

void Writer::png(const std::string& rel, const Canvas& c) {
  // Checked before `prepare`, so an empty picture does not use up its path.
  if (c.w() <= 0 || c.h() <= 0) throw std::runtime_error("empty picture: " + rel);
  fs::path full = prepare(rel);
  Surface s = toSurface(c, true);
  writeAtomically(full, [&](const char* f) { return IMG_SavePNG(s.get(), f); });
}

void Writer::jpg(const std::string& rel, const Canvas& c, int quality) {
  if (c.w() <= 0 || c.h() <= 0) throw std::runtime_error("empty picture: " + rel);
  fs::path full = prepare(rel);
  Surface s = toSurface(c, false);
  writeAtomically(full, [&](const char* f) { return IMG_SaveJPG(s.get(), f, quality); });
}

}  // namespace kv::artgen
