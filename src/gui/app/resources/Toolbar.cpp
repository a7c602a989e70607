#include "platform/WindowTypes.h"
#include "windows/CommandTable.h"
#include "app/resources/ResourceTables.h"

namespace {

// The toolbar's images are this wide and high in its bitmap, one per button
// in the order of the buttons.
constexpr uint32_t kImageSize = 18;

void PutWord(std::vector<uint8_t>& vBytes, uint32_t nWord)
{
    for (int nShift = 0; nShift < 32; nShift += 8) vBytes.push_back(static_cast<uint8_t>(nWord >> nShift));
}

// The toolbar resource is a sequence of 32-bit little-endian words: image
// width, image height, entry count, then one command id per entry (0 for a
// separator).
std::vector<uint8_t> ToolbarResource()
{
    const std::vector<unsigned> vCommands = ToolbarCommands();
    std::vector<uint8_t> vBytes;
    PutWord(vBytes, kImageSize);
    PutWord(vBytes, kImageSize);
    PutWord(vBytes, static_cast<uint32_t>(vCommands.size()));
    for (unsigned nId : vCommands) PutWord(vBytes, nId);
    return vBytes;
}

}  // namespace

const std::vector<RawRes>& RawTable()
{
    static const std::vector<RawRes> raws = {
        {RT_TOOLBAR, IDR_TOOLBAR, ToolbarResource()},
    };
    return raws;
}
