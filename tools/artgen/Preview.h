#pragma once
#include <string>

namespace kv::artgen {
// Writes a mock screen made of the pictures under `root` to the picture file `out`
// (a path relative to the current folder).
void writePreview(const std::string& root, const std::string& out);
}
