#pragma once

#include <string>

enum class TextStyle { kRegular, kBold };

// Far wider than any screen; a block sized to two such texts still has its
// edges well within int range.
constexpr int kMaxTextWidth = 1 << 28;

// The width in whole pixels the canvas draws UTF-8 text in, in the block font
// of that style: the widest of its lines, at most kMaxTextWidth. A byte that starts no valid
// character counts as one replacement character.
int TextWidth(const std::string& sText, TextStyle style);
