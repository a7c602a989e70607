// The program's resources as the windows load them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WindowTypes.h"

struct RawRes;
using HRSRC = const RawRes*;

HRSRC FindResource(HINSTANCE hInstance, unsigned nId, unsigned nType);
const void* LoadResource(HINSTANCE hInstance, HRSRC hRes);
const void* LockResource(const void* pLoaded);
unsigned SizeofResource(HINSTANCE hInstance, HRSRC hRes);
// A copy of bitmap resource nId, or null; released with DeleteBitmap.
HBITMAP LoadBitmap(HINSTANCE hInstance, unsigned nId);
BOOL DeleteBitmap(HBITMAP hBitmap);
// Puts bytes in place of raw resource (nType, nId); null takes them back.
void SetRawResource(unsigned nType, unsigned nId, const std::vector<uint8_t>* pData);
// Puts an image in place of bitmap (RT_BITMAP) or icon (any other type)
// resource nId; a null image takes the replacement back.
void SetResourceImage(unsigned nType, unsigned nId, const QImage* pImage);
