/*
 * Builds a toolbar from a resource holding three little-endian 32-bit words (image width, image
 * height, entry count) and then one 32-bit command id per entry, together with the bitmap of the
 * same id.
 */
#include "platform/afx.h"

#include <vector>

namespace {

uint32_t ReadWord(const uint8_t* p)
{
    // Little-endian: bytes 10 00 00 00 read as 16. The top byte is widened first so shifting it by
    // 24 stays unsigned.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

HWND LoadToolbar(HINSTANCE hInstance, UINT nStyle, UINT nId, HWND hParent)
{
    if (!hInstance) hInstance = GetModuleHandle(nullptr);
    HRSRC hRes = FindResource(hInstance, nId, RT_TOOLBAR);
    if (!hRes) return nullptr;
    auto* pData = static_cast<const uint8_t*>(LockResource(LoadResource(hInstance, hRes)));
    unsigned nSize = SizeofResource(hInstance, hRes);
    // Fewer than 12 bytes cannot hold the three header words.
    if (!pData || nSize < 12) return nullptr;
    HBITMAP hBitmap = LoadBitmap(hInstance, nId);
    if (!hBitmap) return nullptr;

    int nWidth = static_cast<int>(ReadWord(pData));
    int nHeight = static_cast<int>(ReadWord(pData + 4));
    // A count beyond the resource's end reads only the ids that are there.
    unsigned nCount = std::min<unsigned>(ReadWord(pData + 8), (nSize - 12) / 4);
    std::vector<TBBUTTON> vButtons(nCount);
    int nImages = 0;
    for (unsigned i = 0; i < nCount; ++i) {
        int nCommand = static_cast<int>(ReadWord(pData + 12 + 4 * i));
        TBBUTTON& button = vButtons[i];
        // An id of 0 makes a separator that uses no image, so the images are numbered over buttons
        // only. For example, ids 5, 0, 7 give images 0 and 1.
        if (nCommand == 0) {
            button.fsStyle = TBSTYLE_SEP;
            continue;
        }
        button.iBitmap = nImages;
        button.idCommand = nCommand;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = TBSTYLE_BUTTON;
        button.iString = nImages;
        ++nImages;
    }
    HWND hToolbar = CreateToolbarEx(hParent, nStyle, nId, nImages, hInstance, hBitmap, vButtons.data(),
                                    static_cast<int>(nCount), nWidth + 2, nHeight, nWidth, nHeight, sizeof(TBBUTTON));
    DeleteBitmap(hBitmap);
    return hToolbar;
}
