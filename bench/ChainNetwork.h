// A chain of PID stages, each one's output linked to the next one's input:
// the network the benchmarks of the model measure.
#pragma once

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

inline const char kStage[] =
    "module [y] = Stage(u)\n{\n    var kp = 0.8, ki = 0.5, kd = 0.01;\n    e = sin(TIME) - u;\n"
    "    integral += e * DTIME;\n    var d = 0;\n    if (DTIME > 0) d = (e - last) / DTIME;\n    last = e;\n"
    "    y = sat(kp * e + ki * integral + kd * d, -1, 1);\n}\n"
    "function v = sat(x, lo, hi)\n{\n    v = x;\n    if (v > hi) v = hi;\n    if (v < lo) v = lo;\n}\n"
    "var e, integral, last;\n";

inline void LinkStages(CModelDoc& doc, const CBlockUnit* pFrom, const CBlockUnit* pTo)
{
    doc.AddLink(pFrom->m_vOutput[0]->m_nPortX, pFrom->m_vOutput[0]->m_nPortY);
    doc.AddCurrLinkPoint(pTo->m_vInput[0]->m_nPortX, pTo->m_vInput[0]->m_nPortY);
}

// nStages blocks of pScript (by default PID stages), each one's output linked
// to the next one's input; with bRing the last one's to the first one's too.
inline void BuildChain(CModelDoc& doc, int nStages, const char* pScript = kStage, bool bRing = false)
{
    CBlockUnit* pFirst = nullptr;
    CBlockUnit* pPrevious = nullptr;
    for (int i = 0; i < nStages; i++) {
        doc.AddBlock(BLOCK_FUNCTION, 40 + 160 * (i % 10), 40 + 80 * (i / 10));
        CBlockUnit* pStage = doc.m_pBlockCurr;
        pStage->m_sScript = pScript;
        pStage->Compile();
        pStage->m_rcBlock.width = 100;
        pStage->InitBlock();
        if (pPrevious != nullptr) LinkStages(doc, pPrevious, pStage);
        if (pFirst == nullptr) pFirst = pStage;
        pPrevious = pStage;
    }
    if (bRing && pFirst != nullptr) LinkStages(doc, pPrevious, pFirst);
    doc.Update();
}
