#pragma once
#include <string>

namespace kv::artgen {

struct ContactSheetStats {
  int skins = 0, pictures = 0, effects = 0, width = 0, height = 0;
};
// Writes the contact sheet of the unit art found under the resource root `root` to `out`.
// Throws when a skin or effect sheet cannot be read.
ContactSheetStats writeContactSheet(const std::string& root, const std::string& out);

}  // namespace kv::artgen
