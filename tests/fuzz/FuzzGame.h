#pragma once
// One headless game per fuzz process, over a temporary documents folder: each input is written
// as a document and read back the way a start reads it.
#include "core/Game.h"

#include <string>

namespace kvfuzz {

kv::Game& game();
// Writes the bytes as a document of the fuzz game's folder.
void writeDoc(const std::string& name, const uint8_t* data, size_t size);

} // namespace kvfuzz
