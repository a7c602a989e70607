/*
 * Keeps pointers to the caller's resource tables and finds entries by linear search, returning the
 * first match. Before SetResourceTables, or for a null table, every lookup gives null.
 */
#include "platform/ResourceTables.h"

namespace {

const std::vector<MenuRes>* g_pMenus = nullptr;
const std::vector<DialogRes>* g_pDialogs = nullptr;
const std::vector<RawRes>* g_pRaws = nullptr;

template <typename Res, typename Match>
const Res* FindIn(const std::vector<Res>* pTable, Match match)
{
    if (!pTable) return nullptr;
    for (const Res& res : *pTable)
        if (match(res)) return &res;
    return nullptr;
}

}  // namespace

void SetResourceTables(const std::vector<MenuRes>* pMenus, const std::vector<DialogRes>* pDialogs,
                       const std::vector<RawRes>* pRaws)
{
    g_pMenus = pMenus;
    g_pDialogs = pDialogs;
    g_pRaws = pRaws;
}

const MenuRes* FindMenuRes(unsigned nId)
{
    return FindIn(g_pMenus, [nId](const MenuRes& menu) { return menu.nId == nId; });
}

const DialogRes* FindDialogRes(unsigned nId)
{
    return FindIn(g_pDialogs, [nId](const DialogRes& dialog) { return dialog.nId == nId; });
}

const RawRes* FindRawRes(unsigned nType, unsigned nId)
{
    // Raw resources match on type and id together.
    return FindIn(g_pRaws, [nType, nId](const RawRes& raw) { return raw.nType == nType && raw.nId == nId; });
}
