#pragma once
// A small bitmap font (5 x 7) for the few letters that pictures carry (roman numerals, "?",
// "A"/"B" on controller buttons), and pictures written as rows of characters.
#include <map>
#include <string>
#include <vector>

#include "Shape.h"

namespace kv::artgen {

// Mask of a text in the 5 x 7 font, each font pixel drawn as a `px` x `px` block, one font
// pixel of space between letters; top-left corner at (x, y).
void fontText(Mask& m, const std::string& text, int x, int y, int px = 1);
int fontTextWidth(const std::string& text, int px = 1);
constexpr int kFontHeight = 7;

// A picture from rows of characters; `key` maps characters to colours, others are clear.
Canvas sprite(const std::vector<std::string>& rows, const std::map<char, Rgba>& key);
// A mask from rows of characters; any character other than ' ' and '.' is set.
Mask spriteMask(const std::vector<std::string>& rows, int w, int h, int dx = 0, int dy = 0, int px = 1);

}  // namespace kv::artgen
