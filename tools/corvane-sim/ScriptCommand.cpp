// corvane-sim script FILE: compiles one function block, optionally runs it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Commands.h"
#include "Deadline.h"
#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/FixedStepClock.h"
#include "InputFile.h"

namespace {

// One --set NAME=VALUE, written into the block before every cycle.
struct Assignment {
    std::string sName;
    double dValue = 0;
};

// The step defaults to 1 ms; bRun becomes true only when --cycles is given.
struct ScriptOptions {
    const char* pFile = nullptr;
    bool bRun = false;
    long long nCycles = 0;
    double dStep = 0.001;
    double dTimeout = 0;
    std::vector<Assignment> vSet;
    std::vector<std::string> vPrint;
};

int UsageError(const char* pWhat, const char* pArg)
{
    std::fprintf(stderr, "corvane-sim script: %s '%s'\n", pWhat, pArg);
    return kExitUsage;
}

int AddAssignment(const char* pText, ScriptOptions& options)
{
    Assignment set;
    if (!ParseAssignment(pText, set.sName, set.dValue)) return UsageError("expected NAME=VALUE, got", pText);
    options.vSet.push_back(set);
    return kExitOk;
}

// Every option here takes a value, so each pass moves two places: once at argv[++i] and once in
// the loop.
int ParseOptions(int argc, char** argv, ScriptOptions& options)
{
    options.pFile = argv[0];
    for (int i = 1; i < argc; i++) {
        const char* pOption = argv[i];
        if (i + 1 >= argc) return UsageError("missing value after", pOption);
        const char* pValue = argv[++i];
        int nStatus = kExitOk;
        if (std::strcmp(pOption, "--cycles") == 0) {
            options.bRun = true;
            if (!ParseCount(pValue, options.nCycles)) nStatus = UsageError("bad cycle count", pValue);
        } else if (std::strcmp(pOption, "--step") == 0) {
            if (!ParseDuration(pValue, options.dStep)) nStatus = UsageError("bad step", pValue);
        } else if (std::strcmp(pOption, "--timeout") == 0) {
            if (!ParseDuration(pValue, options.dTimeout)) nStatus = UsageError("bad timeout", pValue);
        } else if (std::strcmp(pOption, "--set") == 0) {
            nStatus = AddAssignment(pValue, options);
        } else if (std::strcmp(pOption, "--print") == 0) {
            options.vPrint.push_back(pValue);
        } else {
            nStatus = UsageError("unknown option", pOption);
        }
        if (nStatus != kExitOk) return nStatus;
    }
    // --set and --print only mean something when the block runs, so they are refused without
    // --cycles.
    if (!options.bRun && (!options.vSet.empty() || !options.vPrint.empty()))
        return UsageError("--set and --print need", "--cycles");
    return kExitOk;
}

void PrintNames(const char* pLabel, const std::vector<CVariable*>& vList)
{
    std::printf("%s:", pLabel);
    for (const CVariable* pVar : vList) std::printf(" %s", pVar->m_sName.c_str());
    std::printf("\n");
}

void PrintBlock(const CBlockUnit& block)
{
    std::printf("name: %s\n", block.m_sName.c_str());
    PrintNames("inputs", block.m_vInput);
    PrintNames("outputs", block.m_vOutput);
    PrintNames("globals", block.m_vGlobal);
    std::printf("functions:");
    for (const Function& fn : block.m_vLibrary) std::printf(" %s", fn.m_sName.c_str());
    std::printf("\n");
}

// The variables --set and --print name: ports and globals only.
CVariable* BlockVariable(const CBlockUnit& block, const std::string& sName)
{
    // Searches inputs, then outputs, then globals; if two lists share a name, the first match
    // wins.
    for (const std::vector<CVariable*>* pList : {&block.m_vInput, &block.m_vOutput, &block.m_vGlobal})
        for (CVariable* pVar : *pList)
            if (pVar->m_sName == sName) return pVar;
    return nullptr;
}

// RunCycles and RunBlock use BlockVariable's result without checking it, so every name is checked
// here before the run.
int CheckNames(const CBlockUnit& block, const ScriptOptions& options)
{
    for (const Assignment& set : options.vSet)
        if (BlockVariable(block, set.sName) == nullptr) return UsageError("no block variable", set.sName.c_str());
    for (const std::string& sName : options.vPrint)
        if (BlockVariable(block, sName) == nullptr) return UsageError("no block variable", sName.c_str());
    return kExitOk;
}

// Runs the cycles on the fixed-step engine's clock.
bool RunCycles(CBlockUnit& block, const ScriptOptions& options)
{
    CVariable* pTime = block.GetVariable("TIME");
    CVariable* pDTime = block.GetVariable("DTIME");
    cv_fixed_clock clock = CV_FIXED_CLOCK_START;
    // A cleared g_bRun ends the loop early and still returns true; RunBlock tells that case apart
    // through the deadline.
    for (long long n = 0; n < options.nCycles && g_bRun; n++) {
        // The values are written again on every cycle, so whatever the script put in these
        // variables during the previous cycle does not carry over.
        for (const Assignment& set : options.vSet) BlockVariable(block, set.sName)->m_dValue = set.dValue;
        // TIME and DTIME are copied from the clock before Execute reads them; --step only reaches
        // the clock at cv_clock_end, after the block ran.
        double dStep = cv_clock_begin(&clock);
        pTime->m_dValue = clock.time;
        pDTime->m_dValue = dStep;
        // A failing Execute ends the run at once and skips that cycle's cv_clock_end.
        if (!block.Execute(clock.time, dStep)) return false;
        cv_clock_end(&clock, options.dStep);
    }
    return true;
}

// All 17 digits, so a value can be told from its neighbours; a NaN without
// its sign, as every output writes it.
void PrintValue(const std::string& sName, double dValue)
{
    // NaN is printed as plain nan, whatever its sign bit.
    if (std::isnan(dValue)) std::printf("%s=nan\n", sName.c_str());
    else std::printf("%s=%.17g\n", sName.c_str(), dValue);
}

int RunBlock(CBlockUnit& block, const ScriptOptions& options, Deadline& deadline)
{
    deadline.AllowStop();
    // g_bRun is only set after AllowStop, so an expiry between the two has to be caught by the
    // check below.
    g_bRun = true;
    // An expiry before the flag was set did not clear it.
    if (deadline.Expired()) g_bRun = false;
    bool bOk = false;
    // g_bWatchRun is true only while the cycles run inside the simulation stack.
    RunWithSimulationStack([&] {
        g_bWatchRun = true;
        bOk = RunCycles(block, options);
        g_bWatchRun = false;
    });
    g_bRun = false;
    // A timeout outranks a failing cycle, and the values printed are whatever the last cycle left,
    // even after a failure.
    int nStatus = deadline.Expired() ? deadline.ReportTimeout() : bOk ? kExitOk : kExitRunError;
    for (const std::string& sName : options.vPrint) PrintValue(sName, BlockVariable(block, sName)->m_dValue);
    return nStatus;
}

}  // namespace

int RunScriptCommand(int argc, char** argv)
{
    ScriptOptions options;
    int nStatus = ParseOptions(argc, argv, options);
    if (nStatus != kExitOk) return nStatus;
    Deadline deadline(options.dTimeout);
    std::string sScript;
    if (!ReadInputFile(options.pFile, kMaxScriptBytes, sScript)) return kExitLoadError;
    // The block is made as a new document makes it, then given the script.
    CModelDoc doc;
    // Its includes are looked for beside the script first, as a model's are beside the model.
    doc.SetFilePath(options.pFile);
    doc.AddBlock(BLOCK_FUNCTION, 0, 0);
    CBlockUnit& block = *doc.m_pBlockCurr;
    block.m_sScript = sScript;
    // Compile returns nonzero on success; the block's names are printed and stdout flushed
    // whichever way it went.
    bool bCompiled = block.Compile() != 0;
    PrintBlock(block);
    std::fflush(stdout);
    if (!bCompiled) return kExitCompileError;
    // Without --cycles, compiling and printing the block is the whole command.
    if (!options.bRun) return kExitOk;
    nStatus = CheckNames(block, options);
    if (nStatus != kExitOk) return nStatus;
    return RunBlock(block, options, deadline);
}
