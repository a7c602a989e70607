/*
 * Loads bitmaps, icons and raw resources, looking first in replacement maps filled at run time.
 * After that, images come from Qt resource files named by id and raw bytes from the compiled-in
 * table. A raw handle points straight at a stored RawRes, so loading and locking only hand back
 * its data pointer.
 */
#include <QIcon>
#include <QImage>
#include <map>

#include "platform/Resources.h"
#include "platform/ResourceTables.h"
#include "platform/Window.h"

namespace {

std::map<std::pair<bool, unsigned>, QImage> g_replaced;  // (is bitmap, id)
std::map<std::pair<unsigned, unsigned>, RawRes> g_replacedRaw;

QImage ImageResource(bool bBitmap, unsigned nId)
{
    auto it = g_replaced.find({bBitmap, nId});
    if (it != g_replaced.end()) return it->second;
    // Example: bitmap 7 is read from ":/bitmap7.png".
    return QImage(QString(bBitmap ? ":/bitmap%1.png" : ":/icon%1.png").arg(nId));
}

}  // namespace

HRSRC FindResource(HINSTANCE, unsigned nId, unsigned nType)
{
    auto it = g_replacedRaw.find({nType, nId});
    // A handle to a replacement points into the map and lasts only as long as that entry.
    return it != g_replacedRaw.end() ? &it->second : FindRawRes(nType, nId);
}

void SetRawResource(unsigned nType, unsigned nId, const std::vector<uint8_t>* pData)
{
    if (pData)
        g_replacedRaw[{nType, nId}] = RawRes{nType, nId, *pData};
    else
        g_replacedRaw.erase({nType, nId});
}

const void* LoadResource(HINSTANCE, HRSRC hRes)
{
    return hRes ? hRes->vData.data() : nullptr;
}

const void* LockResource(const void* pLoaded)
{
    return pLoaded;
}

unsigned SizeofResource(HINSTANCE, HRSRC hRes)
{
    return hRes ? static_cast<unsigned>(hRes->vData.size()) : 0;
}

HBITMAP LoadBitmap(HINSTANCE, unsigned nId)
{
    QImage image = ImageResource(true, nId);
    // A heap copy of the image, which the caller releases with DeleteBitmap.
    return image.isNull() ? nullptr : new QImage(image);
}

BOOL DeleteBitmap(HBITMAP hBitmap)
{
    delete hBitmap;
    return TRUE;
}

HICON LoadIcon(HINSTANCE, unsigned nId)
{
    QImage image = ImageResource(false, nId);
    return image.isNull() ? nullptr : new QIcon(QPixmap::fromImage(image));
}

void SetResourceImage(unsigned nType, unsigned nId, const QImage* pImage)
{
    std::pair<bool, unsigned> key{nType == RT_BITMAP, nId};
    if (pImage)
        g_replaced[key] = *pImage;
    else
        g_replaced.erase(key);
}
