// artgen: writes the game's generated pictures into a resource tree.
//   artgen <resource-root> [family ...]
//   artgen --preview <resource-root> <out.png>   (a mock screen for judging the art)
//   artgen --contact <resource-root> <out.png>   (every unit skin and effect on one sheet)
// With no family named, every family is made. The output depends on nothing but this program.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Preview.h"
#include "families/UnitsContact.h"
#include "families/Families.h"

int main(int argc, char** argv) {
  using namespace kv::artgen;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: artgen <resource-root> [family ...]\nfamilies:");
    for (const auto& f : kFamilies) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return argc < 2 ? 2 : 0;
  }
  try {
    if (std::strcmp(argv[1], "--contact") == 0 && argc == 4) {
      auto st = writeContactSheet(argv[2], argv[3]);
      std::printf("artgen: contact sheet of %d skins and %d effects, %d x %d\n", st.skins, st.effects, st.width, st.height);
      return 0;
    }
    if (std::strcmp(argv[1], "--preview") == 0 && argc == 4) {
      writePreview(argv[2], argv[3]);
      return 0;
    }
    Writer w(argv[1]);
    int made = 0;
    for (const auto& f : kFamilies) {
      bool wanted = argc == 2;
      for (int i = 2; i < argc; ++i) wanted = wanted || std::string(argv[i]) == f.name;
      if (!wanted) continue;
      f.make(w);
      ++made;
    }
    if (made == 0) {
      std::fprintf(stderr, "artgen: no such family\n");
      return 2;
    }
    std::printf("artgen: %zu pictures written to %s\n", w.written().size(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
