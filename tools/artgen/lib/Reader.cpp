/*
 * Decodes a picture with SDL_image, converts it to one known byte order and copies it pixel by
 * pixel into a canvas.
 */
#include "Reader.h"

#include <SDL.h>
#include <SDL_image.h>

namespace kv::artgen {

Canvas readPicture(const std::string& file) {
  SDL_Surface* s = IMG_Load(file.c_str());
  if (!s) return Canvas();
  SDL_Surface* r = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!r) return Canvas();
  Canvas c(r->w, r->h);
  for (int y = 0; y < r->h; ++y) {
    // Rows are found by `pitch`, since SDL may pad them beyond w * 4 bytes.
    auto* row = static_cast<const uint8_t*>(r->pixels) + size_t(y) * r->pitch;
    for (int x = 0; x < r->w; ++x) c.set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
  }
  SDL_FreeSurface(r);
  return c;
}

}  // namespace kv::artgen
