#include "platform/WindowTypes.h"
#include "app/resources/ResourceTables.h"

namespace {

// The toolbar resource is a sequence of 32-bit little-endian words: image
// width, image height, entry count, then one command id per entry (0 for a
// separator).
std::vector<uint8_t> LittleEndianWords(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> vBytes;
    for (uint32_t w : words)
        for (int nShift = 0; nShift < 32; nShift += 8) vBytes.push_back(static_cast<uint8_t>(w >> nShift));
    return vBytes;
}

}  // namespace

const std::vector<RawRes>& RawTable()
{
    static const std::vector<RawRes> raws = {
        {RT_TOOLBAR, IDR_TOOLBAR,
         LittleEndianWords({18, 18, 20,                        //
                            40020, 40021, 40022, 40043, 0,     // new, open, save, print
                            40025, 40026, 40027, 40028, 0,     // cut, copy, paste, delete
                            40002, 40003, 40000, 40001, 40015, 0,  // I, O, F, S, T
                            40004, 40006, 40018, 40005})},     // compile, start, stop, generate
    };
    return raws;
}
