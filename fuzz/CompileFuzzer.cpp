// Feeds arbitrary bytes to the compiler of one block, then runs what
// compiles for a few cycles under a time budget, on the block's evaluator and
// on a twin block with the reference evaluator: results, values and messages
// must agree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "engine/Watchdog.h"
#include "ReferenceEvaluator.h"
#include "SameValue.h"
#include "model/CoreHooks.h"

namespace {

std::vector<std::string> s_vMessages;

void Record(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_vMessages.push_back(std::string(pBlock) + ":" + std::to_string(nLine) + ":" + std::to_string(nColumn) + ": " +
                          pText);
}

void QuietBox(const char*, const char*, unsigned) {}

// Includes may name any file; device files would never end.
bool NamesAPath(const std::string& sText)
{
    std::string::size_type nInclude = sText.find("include");
    return nInclude != std::string::npos && sText.find('/', nInclude) != std::string::npos;
}

struct Outcome {
    int nResult;
    std::vector<double> vValues;  // inputs, outputs and globals in order
    std::vector<std::string> vMessages;
};

bool Same(const Outcome& a, const Outcome& b)
{
    return a.nResult == b.nResult && a.vMessages == b.vMessages && a.vValues.size() == b.vValues.size() &&
           std::equal(a.vValues.begin(), a.vValues.end(), b.vValues.begin(), SameValue);
}

void Print(const char* pTitle, const Outcome& o)
{
    std::fprintf(stderr, "%s: result %d\n", pTitle, o.nResult);
    for (double d : o.vValues)
        std::fprintf(stderr, "  %.17g (0x%016llx)\n", d, static_cast<unsigned long long>(Bits(d)));
    for (const std::string& sMessage : o.vMessages) std::fprintf(stderr, "  %s", sMessage.c_str());
}

// Inputs and times that change from cycle to cycle, NaN among them.
void SetCycle(CBlockUnit& block, int nCycle)
{
    const double vInputs[] = {0, 2.5, std::numeric_limits<double>::quiet_NaN(), -1};
    for (size_t i = 0; i < block.m_vInput.size(); i++) block.m_vInput[i]->m_dValue = vInputs[(nCycle + i) % 4];
    block.m_pTime->m_dValue = nCycle * 0.001;
    block.m_pDTime->m_dValue = 0.001;
}

Outcome RunCycle(CBlockUnit& block, int nCycle, bool bReference)
{
    SetCycle(block, nCycle);
    s_vMessages.clear();
    Outcome o;
    if (bReference) {
        o.nResult = ReferenceExecuteBlock(&block, nCycle * 0.001);
        block.m_bError = !o.nResult;
    } else {
        o.nResult = block.Execute(nCycle * 0.001, 0.001);
    }
    for (const std::vector<CVariable*>* pList : {&block.m_vInput, &block.m_vOutput, &block.m_vGlobal})
        for (const CVariable* pVar : *pList) o.vValues.push_back(pVar->m_dValue);
    o.vMessages = s_vMessages;
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    std::string sScript(reinterpret_cast<const char*>(pData), nSize);
    if (sScript.find('\0') != std::string::npos || NamesAPath(sScript)) return 0;
    ResetCoreHooks();
    g_hooks.AddMessage = Record;
    g_hooks.MessageBox = QuietBox;
    s_vMessages.clear();
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.m_sScript = sScript;
    if (!block.Compile()) return 0;
    CBlockUnit twin(BLOCK_FUNCTION, 0, 0);
    twin.m_sScript = sScript;
    if (!twin.Compile()) __builtin_trap();
    g_bRun = true;
    {
        // Endless loops and runaway recursion end when the budget runs out.
        Watchdog budget(0.05);
        RunWithSimulationStack([&] {
            g_bWatchRun = true;
            for (int nCycle = 0; nCycle < 3 && g_bRun; nCycle++) {
                Outcome own = RunCycle(block, nCycle, false);
                Outcome reference = RunCycle(twin, nCycle, true);
                // Once the budget ran out either run may have been cut short.
                if (!g_bRun) break;
                if (!Same(own, reference)) {
                    std::fprintf(stderr, "evaluators differ in cycle %d of:\n%s\n", nCycle, sScript.c_str());
                    Print("evaluator", own);
                    Print("reference", reference);
                    __builtin_trap();
                }
                if (!own.nResult) break;
            }
            g_bWatchRun = false;
        });
    }
    g_bRun = false;
    return 0;
}
