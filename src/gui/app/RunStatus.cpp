#include "app/RunStatus.h"

#include <cstdio>

#include "model/CModelDoc.h"

std::string RunStatusText(const CModelDoc& doc)
{
    char szText[96];
    // Mode 0 is the run with no set length. %.10g drops trailing zeros, so a length of 10 prints
    // as "10".
    if (doc.m_nSimMode == 0)
        std::snprintf(szText, sizeof szText, "Running ... %.1f s", doc.m_dSimTime.Get());
    else
        std::snprintf(szText, sizeof szText, "Running ... %.1f s of %.10g s", doc.m_dSimTime.Get(),
                      doc.m_dSimLength.Get());
    return szText;
}
