#pragma once
// Writes pictures into the resource tree and keeps the list of what was written.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"

namespace kv::artgen {

class Writer {
 public:
  explicit Writer(std::filesystem::path root) : root_(std::move(root)) {}

  // `rel` is a path below the resource root, such as "image/gui/kv_1_m.png". Throws on a path
  // that is not a plain relative one, on a second picture for the same path and on write errors.
  void png(const std::string& rel, const Canvas& c);
  void jpg(const std::string& rel, const Canvas& c, int quality = 90);

  // Every path written, sorted.
  const std::vector<std::string>& written() const { return written_; }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path prepare(const std::string& rel);
  std::filesystem::path root_;
  std::vector<std::string> written_;
  std::set<std::string> seen_;
  std::mutex mutex_;  // families may write from several threads
};

}  // namespace kv::artgen
