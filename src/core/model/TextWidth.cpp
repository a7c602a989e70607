#include "model/TextWidth.h"

#include <algorithm>
#include <cstdint>

#include "model/BlockFontTable.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character at sText[i], moving i past it; an invalid or cut-off
// sequence yields the replacement character for its first byte only.
uint32_t NextCharacter(const std::string& sText, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(sText[i++]);
    if (c < 0x80) return c;
    int nMore = 0;
    uint32_t nChar = 0, nLeast = 0;
    if ((c & 0xE0) == 0xC0) {
        nMore = 1, nChar = c & 0x1F, nLeast = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        nMore = 2, nChar = c & 0x0F, nLeast = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        nMore = 3, nChar = c & 0x07, nLeast = 0x10000;
    } else {
        return kReplacement;
    }
    if (sText.size() - i < static_cast<size_t>(nMore)) return kReplacement;
    for (int k = 0; k < nMore; k++) {
        const unsigned char d = static_cast<unsigned char>(sText[i + k]);
        if (!IsContinuation(d)) return kReplacement;
        nChar = nChar << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no characters.
    if (nChar < nLeast || (nChar >= 0xD800 && nChar <= 0xDFFF) || nChar > 0x10FFFF) return kReplacement;
    i += nMore;
    return nChar;
}

int32_t AdvanceOf(uint32_t nChar, const BlockFontTable& table)
{
    const AdvanceRun* pEnd = table.pRuns + table.nRuns;
    const AdvanceRun* pRun =
        std::lower_bound(table.pRuns, pEnd, nChar, [](const AdvanceRun& run, uint32_t c) { return run.nLast < c; });
    return pRun != pEnd && pRun->nFirst <= nChar ? pRun->nAdvance : kBlockFontMissingAdvance;
}

}  // namespace

// Advances add up in 1/64 pixel and the sum is cut to whole pixels, as the
// canvas's text layout does.
int TextWidth(const std::string& sText, TextStyle style)
{
    const BlockFontTable& table = style == TextStyle::kBold ? kBlockFontBold : kBlockFontRegular;
    int64_t nWidest = 0, nLine = 0;
    for (size_t i = 0; i < sText.size();) {
        const uint32_t nChar = NextCharacter(sText, i);
        if (nChar == '\n') {
            nLine = 0;
            continue;
        }
        nLine += AdvanceOf(nChar, table);
        nWidest = std::max(nWidest, nLine);
    }
    return static_cast<int>(std::min<int64_t>(nWidest / 64, kMaxTextWidth));
}
