// corvane-sim run MODEL.crv: compiles, checks and runs a network with the
// engine's own worker, fixed-step unless --realtime; with --native as
// compiled C.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Commands.h"
#include "CsvFile.h"
#include "Deadline.h"
#include "GlobalSetting.h"
#include "model/BlockPath.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/NumberText.h"
#include "NativeRun.h"
#include "Network.h"
#include "Progress.h"
#include "RunRecord.h"

namespace {

// The b flags tell whether --length and --step were given, so only given values override the ones
// stored in the model.
struct RunOptions {
    const char* pFile = nullptr;
    bool bLength = false;
    double dLength = 0;
    bool bStep = false;
    double dStep = 0;
    std::vector<std::string> vProbes;
    std::vector<GlobalSetting> vSettings;
    const char* pCsv = nullptr;
    // Each nEvery-th cycle gets a row; 1 writes every cycle.
    long long nEvery = 1;
    double dTimeout = 0;
    bool bRealTime = false;
    double dRealTime = 0;
    bool bQuiet = false;
    bool bNative = false;
};

int UsageError(const char* pWhat, const char* pArg)
{
    std::fprintf(stderr, "corvane-sim run: %s '%s'\n", pWhat, pArg);
    return kExitUsage;
}

int ParseDurationOption(const char* pValue, double& dSeconds, const char* pWhat)
{
    if (ParseDuration(pValue, dSeconds)) return kExitOk;
    std::fprintf(stderr, "corvane-sim run: %s '%s': give a finite number of seconds above zero\n", pWhat, pValue);
    return kExitUsage;
}

// Handles one option and its value, returning 0 or a usage status; --realtime both selects
// real-time mode and holds its wall-clock seconds.
int ParseOption(const char* pOption, const char* pValue, RunOptions& options)
{
    if (std::strcmp(pOption, "--length") == 0) {
        options.bLength = true;
        return ParseDurationOption(pValue, options.dLength, "bad length");
    }
    if (std::strcmp(pOption, "--step") == 0) {
        options.bStep = true;
        return ParseDurationOption(pValue, options.dStep, "bad step");
    }
    if (std::strcmp(pOption, "--probe") == 0) {
        options.vProbes.push_back(pValue);
        return kExitOk;
    }
    if (std::strcmp(pOption, "--set") == 0) return ParseGlobalSetting(pValue, options.vSettings);
    if (std::strcmp(pOption, "--csv") == 0) {
        options.pCsv = pValue;
        return kExitOk;
    }
    if (std::strcmp(pOption, "--every") == 0) {
        // A count below 1 is refused because RunRecord::Cycle takes the cycle number modulo it.
        if (!ParseCount(pValue, options.nEvery) || options.nEvery < 1) return UsageError("bad count", pValue);
        return kExitOk;
    }
    if (std::strcmp(pOption, "--timeout") == 0) return ParseDurationOption(pValue, options.dTimeout, "bad timeout");
    if (std::strcmp(pOption, "--realtime") == 0) {
        options.bRealTime = true;
        return ParseDurationOption(pValue, options.dRealTime, "bad duration");
    }
    return UsageError("unknown option", pOption);
}

// argv starts at the model file, so argv[0] is MODEL.crv and the options follow it.
int ParseOptions(int argc, char** argv, RunOptions& options)
{
    if (argc < 1) return UsageError("missing", "MODEL.crv");
    options.pFile = argv[0];
    // Steps two places at a time over option and value pairs; a flag, which has no value, takes
    // back one of the two steps.
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--quiet") == 0 || std::strcmp(argv[i], "--native") == 0) {
            (argv[i][2] == 'q' ? options.bQuiet : options.bNative) = true;
            // The third character tells --quiet from --native; this i-- and the loop's += 2 move
            // on by one place, e.g. from 3 to 4.
            i--;
            continue;
        }
        // An option in the last place has no value to pair with.
        if (i + 1 >= argc) return UsageError("missing value after", argv[i]);
        if (int nStatus = ParseOption(argv[i], argv[i + 1], options)) return nStatus;
    }
    // Probes without a file go to stdout.
    if (options.pCsv == nullptr && !options.vProbes.empty()) options.pCsv = "-";
    // The compiled network only runs on a fixed step, so the two modes cannot be combined.
    if (options.bNative && options.bRealTime) return UsageError("--native runs fixed-step only, not with", "--realtime");
    return kExitOk;
}

int CannotWrite(const char* pPath, int nError, const std::string& sWhy = std::string())
{
    return ::CannotWrite("run", pPath, nError, sWhy);
}

// Resolves the paths in the order given, so vProbes lines up with the CSV header's columns; the
// first unknown path ends with a usage status.
int FindProbes(const CModelDoc& doc, const RunOptions& options, std::vector<CVariable*>& vProbes)
{
    for (const std::string& sPath : options.vProbes) {
        std::string sWhy;
        CVariable* pVar = VariableAtPath(doc, sPath, sWhy);
        if (pVar == nullptr) {
            std::fprintf(stderr, "corvane-sim run: no such probe '%s': %s\n", sPath.c_str(), sWhy.c_str());
            return kExitUsage;
        }
        vProbes.push_back(pVar);
    }
    return kExitOk;
}

// The file is opened and the header written before the run, so a path that cannot be written fails
// before any simulation time is spent.
int SetUpRecord(const RunOptions& options, RunRecord& record, CsvFile& csv)
{
    record.nEvery = options.nEvery;
    if (options.pCsv == nullptr) return kExitOk;
    // A failed Open carries its reason in Why, so no errno is passed.
    if (!csv.Open(options.pCsv)) return CannotWrite(options.pCsv, 0, csv.Why());
    record.pCsv = &csv;
    if (!csv.WriteLine(CsvHeader(options.vProbes))) return CannotWrite(options.pCsv, errno);
    return kExitOk;
}

int RefuseStored(const char* pWhat, double dValue, const char* pOption)
{
    std::string sValue;
    AppendShortest(sValue, dValue);
    std::fprintf(stderr, "corvane-sim run: the model's %s %s s cannot run fixed-step; give one with %s\n", pWhat,
                 sValue.c_str(), pOption);
    return kExitUsage;
}

// Also false for NaN and the infinities, which isfinite rejects.
bool IsUsable(double dSeconds) { return std::isfinite(dSeconds) && dSeconds > 0; }

int SetUpSchedule(CModelDoc& doc, const RunOptions& options)
{
    // Real time gives mode 0 and a fixed step gives mode 1.
    doc.m_nSimMode = options.bRealTime ? 0 : 1;
    if (options.bLength) doc.m_dSimLength = options.dLength;
    if (options.bStep) doc.m_dStepTime = options.dStep;
    // A real-time run ends on the wall clock, so its stored step and length are not checked.
    if (options.bRealTime) return kExitOk;
    // A zero step never advances, and a zero length is refused like the dialog does.
    if (!IsUsable(doc.m_dStepTime)) return RefuseStored("step time", doc.m_dStepTime, "--step");
    if (!IsUsable(doc.m_dSimLength)) return RefuseStored("simulation length", doc.m_dSimLength, "--length");
    return kExitOk;
}

// Only one outcome is reported, in this order: a failed CSV write, then the timeout, then a
// failing cycle.
int Outcome(const RunOptions& options, const RunRecord& record, const Deadline& deadline, double dSimTime)
{
    if (record.WriteError() != 0) return CannotWrite(options.pCsv, record.WriteError());
    if (deadline.Expired()) return deadline.ReportTimeoutAt(dSimTime);
    if (record.Failed()) return record.ReportFailure();
    return kExitOk;
}

// Start hooks the record into the worker, Progress waits for the worker to end, and Finish puts
// the block message hook back before the outcome is judged.
int Run(CModelDoc& doc, const RunOptions& options, RunRecord& record, const Deadline& deadline)
{
    if (!record.Start(doc)) {
        std::fprintf(stderr, "corvane-sim run: cannot start the simulation thread\n");
        return kExitRunError;
    }
    // An expiry before Start set the run flag did not clear it.
    if (deadline.Expired()) doc.Stop();
    // The total shown on the progress line is the real-time seconds for --realtime and the
    // simulated length otherwise.
    Progress progress(options.bQuiet, options.bRealTime ? options.dRealTime : doc.m_dSimLength.Get());
    progress.WaitForRun(doc, record, options.bRealTime ? options.dRealTime : 0);
    record.Finish();
    return Outcome(options, record, deadline, doc.m_dSimTime);
}

// Runs on the native runner's own thread, with the length and step that SetUpSchedule checked.
int RunNative(const CModelDoc& doc, const RunOptions& options, RunRecord& record, const Deadline& deadline,
              NativeRun& native)
{
    std::string sWhy;
    if (!native.Run(doc.m_dSimLength, doc.m_dStepTime, record, deadline, sWhy)) {
        std::fprintf(stderr, "corvane-sim run: cannot start the simulation thread %s\n", sWhy.c_str());
        return kExitRunError;
    }
    return Outcome(options, record, deadline, native.SimTime());
}

}  // namespace

// The schedule is checked before the compile, probes and globals are found after it, and the CSV
// is opened only once everything before it has passed.
int RunRunCommand(int argc, char** argv)
{
    RunOptions options;
    if (int nStatus = ParseOptions(argc, argv, options)) return nStatus;
    Deadline deadline(options.dTimeout);
    CModelDoc doc;
    if (!LoadNetwork(options.pFile, doc)) return kExitLoadError;
    if (int nStatus = SetUpSchedule(doc, options)) return nStatus;
    if (!CompileAndCheck(doc)) return kExitCompileError;
    std::vector<CVariable*> vProbes;
    if (int nStatus = FindProbes(doc, options, vProbes)) return nStatus;
    if (int nStatus = FindGlobalSettings(doc, options.vSettings)) return nStatus;
    RunRecord record;
    NativeRun native;
    if (!options.bNative) {
        // On the engine, the probes read the model's own variables, and the globals are set in the
        // model before it starts.
        for (const CVariable* pVar : vProbes) record.vProbes.push_back(&pVar->m_dValue);
        for (const GlobalSetting& setting : options.vSettings) setting.pVar->m_dValue = setting.dValue;
    } else if (int nStatus = native.Prepare(doc, options.pFile, vProbes, record.vProbes, options.vSettings)) {
        return nStatus;
    }
    deadline.AllowStop();
    CsvFile csv;
    if (int nStatus = SetUpRecord(options, record, csv)) return nStatus;
    int nStatus = options.bNative ? RunNative(doc, options, record, deadline, native) : Run(doc, options, record, deadline);
    // Commit is reached only when the run returned 0; any other status returns without it.
    if (nStatus == kExitOk && options.pCsv != nullptr && !csv.Commit()) return CannotWrite(options.pCsv, errno, csv.Why());
    return nStatus;
}
