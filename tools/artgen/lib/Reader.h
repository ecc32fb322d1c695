#pragma once
// Reads a picture file (any format SDL_image knows) into a canvas.
#include <string>

#include "Canvas.h"

namespace kv::artgen {

// An empty canvas (0 x 0) when the file is missing or cannot be decoded.
Canvas readPicture(const std::string& file);

}  // namespace kv::artgen
