// The program's resources as the windows load them.
#pragma once

#include "Platform/WindowTypes.h"

struct RawRes;
using HRSRC = const RawRes*;

HRSRC FindResource(HINSTANCE hInstance, unsigned nId, unsigned nType);
const void* LoadResource(HINSTANCE hInstance, HRSRC hRes);
const void* LockResource(const void* pLoaded);
unsigned SizeofResource(HINSTANCE hInstance, HRSRC hRes);
// A copy of bitmap resource nId, or null; released with DeleteBitmap.
HBITMAP LoadBitmap(HINSTANCE hInstance, unsigned nId);
BOOL DeleteBitmap(HBITMAP hBitmap);
// Puts an image in place of bitmap (RT_BITMAP) or icon (any other type)
// resource nId; a null image takes the replacement back.
void SetResourceImage(unsigned nType, unsigned nId, const QImage* pImage);
