/*
 * Builds the test network that the header describes into a document: function blocks side by side,
 * then subsystems whose inner document holds one block wired to a single named output port. Each
 * subsystem is sized and set up only after its inside is built.
 */
#include "NamedNetwork.h"

#include <functional>
#include <string>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "TestHooks.h"

namespace {

// A block whose script sets y to nValue, so AddK(inner, 5) yields y = 5.
CBlockUnit* AddK(CModelDoc& doc, int nValue)
{
    return AddFunctionBlock(doc, 40, "module [y] = K() { y = " + std::to_string(nValue) + "; }");
}

// A subsystem whose one output port, sPort, passes on the output of the
// block that fill adds inside it.
CBlockUnit* AddSubsystem(CModelDoc& doc, int x, const std::string& sName, const std::string& sPort,
                         const std::function<CBlockUnit*(CModelDoc&)>& fill)
{
    doc.AddBlock(BLOCK_SUBSYSTEM, x, 40);
    // The new block is read from m_pBlockCurr, so no other block may be added between these two
    // lines.
    CBlockUnit* pSubsystem = doc.m_pBlockCurr;
    pSubsystem->m_sName = sName;
    CModelDoc& inner = *pSubsystem->m_pSubDoc;
    const CBlockUnit* pSource = fill(inner);
    inner.AddBlock(BLOCK_OUTPUT, 300, 40);
    CBlockUnit* pPort = inner.m_pBlockCurr;
    pPort->m_sName = sPort;
    // The port block and both its terminals carry the same name.
    pPort->m_vInput[0]->m_sName = sPort;
    pPort->m_vOutput[0]->m_sName = sPort;
    pPort->m_rcBlock.width = 60;
    pPort->InitBlock();
    Connect(inner, pSource->m_vOutput[0], pPort->m_vInput[0]);
    inner.Update();
    pSubsystem->m_rcBlock.width = 100;
    // The minimum height is read only after the inner port exists and the inner document is
    // updated.
    pSubsystem->m_rcBlock.height = pSubsystem->GetMinHeight();
    pSubsystem->InitBlock();
    return pSubsystem;
}

}  // namespace

void BuildNamedNetwork(CModelDoc& doc)
{
    AddFunctionBlock(doc, 40, "module [y] = A() { y = 1; }");
    AddFunctionBlock(doc, 200, "module [y] = A() { y = 2; }");
    AddFunctionBlock(doc, 360, "module [y] = X() { y = f(3); }\nfunction r = f(v) { r = v; }");
    AddFunctionBlock(doc, 520, "module [y] = X_f0() { y = 4; }");
    AddSubsystem(doc, 680, "A#2", "y", [](CModelDoc& inner) { return AddK(inner, 5); });
    AddSubsystem(doc, 840, "P/Q", "y", [](CModelDoc& inner) { return AddK(inner, 6); });
    // P holds no K itself: its inner subsystem Q holds K 7, and Q's port feeds P's.
    AddSubsystem(doc, 1000, "P", "y", [](CModelDoc& inner) {
        return AddSubsystem(inner, 40, "Q", "y", [](CModelDoc& deeper) { return AddK(deeper, 7); });
    });
    AddSubsystem(doc, 1160, "S.a", "b", [](CModelDoc& inner) { return AddK(inner, 8); });
    AddSubsystem(doc, 1320, "S", "a.b", [](CModelDoc& inner) { return AddK(inner, 9); });
    AddSubsystem(doc, 1480, "B\\", "y", [](CModelDoc& inner) { return AddK(inner, 10); });
    AddSubsystem(doc, 1640, "q\"uote,comma", "c#2\\", [](CModelDoc& inner) { return AddK(inner, 11); });
    // One update of the root after every block is in place.
    doc.Update();
}
