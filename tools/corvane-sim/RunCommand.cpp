// corvane-sim run MODEL.crv: compiles, checks and runs a network with the
// engine's own worker, fixed-step unless --realtime.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "Commands.h"
#include "CsvFile.h"
#include "Deadline.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "script/RunFlag.h"
#include "Network.h"

namespace {

struct RunOptions {
    const char* pFile = nullptr;
    bool bLength = false;
    double dLength = 0;
    bool bStep = false;
    double dStep = 0;
    std::vector<std::string> vProbes;
    const char* pCsv = nullptr;
    long long nEvery = 1;
    double dTimeout = 0;
    bool bRealTime = false;
    double dRealTime = 0;
};

// Lives on the simulation thread while the run goes on; read after it ended.
struct RunRecord {
    FILE* pCsv = nullptr;
    std::vector<CVariable*> vProbes;
    long long nEvery = 1;
    long long nCycle = 0;
    bool bFailed = false;

    static void AfterCycle(void* pContext, double dTime, int bOk)
    {
        RunRecord& record = *static_cast<RunRecord*>(pContext);
        if (!bOk) {
            record.bFailed = true;
            return;
        }
        if (record.pCsv == nullptr || record.nCycle++ % record.nEvery != 0) return;
        std::fprintf(record.pCsv, "%.17g", dTime);
        for (const CVariable* pVar : record.vProbes) std::fprintf(record.pCsv, ",%.17g", pVar->m_dValue);
        std::fputc('\n', record.pCsv);
    }
};

int UsageError(const char* pWhat, const char* pArg)
{
    std::fprintf(stderr, "corvane-sim run: %s '%s'\n", pWhat, pArg);
    return kExitUsage;
}

int CannotWrite(const char* pPath)
{
    std::fprintf(stderr, "corvane-sim run: cannot write '%s': %s\n", pPath, std::strerror(errno));
    return kExitUsage;
}

int ParseSecondsOption(const char* pValue, double& dSeconds, const char* pWhat)
{
    if (!ParseSeconds(pValue, dSeconds)) return UsageError(pWhat, pValue);
    return kExitOk;
}

int ParseOption(const char* pOption, const char* pValue, RunOptions& options)
{
    if (std::strcmp(pOption, "--length") == 0) {
        options.bLength = true;
        return ParseSecondsOption(pValue, options.dLength, "bad length");
    }
    if (std::strcmp(pOption, "--step") == 0) {
        options.bStep = true;
        return ParseSecondsOption(pValue, options.dStep, "bad step");
    }
    if (std::strcmp(pOption, "--probe") == 0) {
        options.vProbes.push_back(pValue);
        return kExitOk;
    }
    if (std::strcmp(pOption, "--csv") == 0) {
        options.pCsv = pValue;
        return kExitOk;
    }
    if (std::strcmp(pOption, "--every") == 0) {
        if (!ParseCount(pValue, options.nEvery) || options.nEvery < 1) return UsageError("bad count", pValue);
        return kExitOk;
    }
    if (std::strcmp(pOption, "--timeout") == 0) return ParseSecondsOption(pValue, options.dTimeout, "bad timeout");
    if (std::strcmp(pOption, "--realtime") == 0) {
        options.bRealTime = true;
        return ParseSecondsOption(pValue, options.dRealTime, "bad duration");
    }
    return UsageError("unknown option", pOption);
}

int ParseOptions(int argc, char** argv, RunOptions& options)
{
    if (argc < 1) return UsageError("missing", "MODEL.crv");
    options.pFile = argv[0];
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return UsageError("missing value after", argv[i]);
        if (int nStatus = ParseOption(argv[i], argv[i + 1], options)) return nStatus;
    }
    return kExitOk;
}

int SetUpRecord(const CModelDoc& doc, const RunOptions& options, RunRecord& record, CsvFile& csv)
{
    for (const std::string& sPath : options.vProbes) {
        CVariable* pVar = FindProbe(doc, sPath);
        if (pVar == nullptr) return UsageError("no such probe", sPath.c_str());
        record.vProbes.push_back(pVar);
    }
    record.nEvery = options.nEvery;
    if (options.pCsv == nullptr) return kExitOk;
    if (!csv.Open(options.pCsv)) return CannotWrite(options.pCsv);
    record.pCsv = csv.Stream();
    std::fprintf(record.pCsv, "time");
    for (const std::string& sPath : options.vProbes) std::fprintf(record.pCsv, ",%s", sPath.c_str());
    std::fputc('\n', record.pCsv);
    return kExitOk;
}

int SetUpSchedule(CModelDoc& doc, const RunOptions& options)
{
    doc.m_nSimMode = options.bRealTime ? 0 : 1;
    if (options.bLength) doc.m_dSimLength = options.dLength;
    if (options.bStep) doc.m_dStepTime = options.dStep;
    if (options.bRealTime) return kExitOk;
    // A zero step never advances, and a zero length is refused like the dialog does.
    if (doc.m_dSimLength == 0 || doc.m_dStepTime == 0) {
        std::fprintf(stderr, "corvane-sim run: Fixed time parameters must not be zero.\n");
        return kExitUsage;
    }
    return kExitOk;
}

// Waits for the run to end, or for the real-time duration to pass.
void WaitForRun(CModelDoc& doc, const RunOptions& options)
{
    using namespace std::chrono;
    bool bProgress = isatty(STDERR_FILENO);
    steady_clock::time_point tEnd = steady_clock::now() + duration_cast<steady_clock::duration>(
                                                              duration<double>(options.dRealTime));
    steady_clock::time_point tShown = steady_clock::now();
    while (g_bRun && (bProgress || options.bRealTime)) {
        std::this_thread::sleep_for(milliseconds(10));
        if (options.bRealTime && steady_clock::now() >= tEnd) doc.Stop();
        if (bProgress && steady_clock::now() - tShown >= milliseconds(200)) {
            std::fprintf(stderr, "\rt = %.3f s", doc.m_dSimTime.Get());
            tShown = steady_clock::now();
        }
    }
    doc.WaitForWorker();
    if (bProgress) std::fprintf(stderr, "\rt = %.3f s\n", doc.m_dSimTime.Get());
}

int Run(CModelDoc& doc, const RunOptions& options, RunRecord& record, const Deadline& deadline)
{
    doc.m_simHooks.AfterCycle = RunRecord::AfterCycle;
    doc.m_simHooks.pContext = &record;
    if (!doc.Start()) {
        std::fprintf(stderr, "corvane-sim run: cannot start the simulation thread\n");
        return kExitRunError;
    }
    // An expiry before Start set the run flag did not clear it.
    if (deadline.Expired()) doc.Stop();
    WaitForRun(doc, options);
    if (deadline.Expired()) return deadline.ReportTimeout();
    return record.bFailed ? kExitRunError : kExitOk;
}

}  // namespace

int RunRunCommand(int argc, char** argv)
{
    RunOptions options;
    if (int nStatus = ParseOptions(argc, argv, options)) return nStatus;
    Deadline deadline(options.dTimeout);
    CModelDoc doc;
    if (!LoadNetwork(options.pFile, doc)) return kExitLoadError;
    if (int nStatus = SetUpSchedule(doc, options)) return nStatus;
    if (!CompileAndCheck(doc)) return kExitCompileError;
    deadline.AllowStop();
    RunRecord record;
    CsvFile csv;
    if (int nStatus = SetUpRecord(doc, options, record, csv)) return nStatus;
    int nStatus = Run(doc, options, record, deadline);
    if (nStatus == kExitOk && options.pCsv != nullptr && !csv.Commit()) return CannotWrite(options.pCsv);
    std::fflush(stdout);
    return nStatus;
}
