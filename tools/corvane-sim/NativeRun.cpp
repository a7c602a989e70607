/*
 * Runs the network as compiled C instead of on the engine. Prepare translates the model and has
 * the runner build and load it. It then looks up each probe and each global in the loaded network
 * by the translator's path: probes become pointers the record reads, and globals get their
 * starting values written straight in. Run hands the runner an observer that passes every cycle to
 * the record and asks the deadline whether to stop, then adds the runner's failure text to the
 * record. Prepare must come first, since the pointers it returns come from the loaded runner.
 */
#include "NativeRun.h"

#include <cstdio>

#include "model/CModelDoc.h"
#include "native/NetworkTranslator.h"
#include "Commands.h"
#include "Deadline.h"
#include "GlobalSetting.h"
#include "RunRecord.h"

namespace {

// Prints the reason after the option's name and gives the native exit status; used when the
// network cannot be built or lacks a probe or global.
int CannotBuild(const std::string& sWhy)
{
    std::fprintf(stderr, "corvane-sim run: --native: %s\n", sWhy.c_str());
    return kExitNativeError;
}

// Rows go to the record until one cannot be written; the deadline stops the run.
class RecordingObserver : public NativeRunner::Observer {
public:
    RecordingObserver(RunRecord& record, const Deadline& deadline) : m_record(record), m_deadline(deadline) {}

    // Returning false ends the native run: once a row could not be written, none after it could be
    // either.
    bool Cycle(double dTime, bool bOk) override
    {
        m_record.Cycle(dTime, bOk);
        return m_record.WriteError() == 0;
    }
    bool StopNow() const override { return m_deadline.Expired(); }

private:
    RunRecord& m_record;
    const Deadline& m_deadline;
};

}  // namespace

int NativeRun::Prepare(CModelDoc& doc, const char* pFile, const std::vector<CVariable*>& vProbes,
                       std::vector<const double*>& vValues, const std::vector<GlobalSetting>& vSettings)
{
    NetworkTranslator translator;
    std::string sSource, sWhy;
    // The translator outlives this call, since ProbePath below maps each model variable to its
    // place in the generated C.
    if (!TranslateModel(doc, pFile, translator, sSource)) return kExitNativeError;
    if (!m_runner.Load(sSource, sWhy)) return CannotBuild(sWhy);
    for (const CVariable* pVar : vProbes) {
        const double* pValue = m_runner.Probe(translator.ProbePath(pVar));
        // A null pointer means the loaded network has no such value; its CSV column would have
        // nothing to read.
        if (pValue == nullptr) return CannotBuild("the compiled network lacks a probe of the model");
        vValues.push_back(pValue);
    }
    // Set in the loaded network, not in its C text: every value of a sweep
    // runs the one cached library.
    for (const GlobalSetting& setting : vSettings) {
        double* pCell = m_runner.Probe(translator.ProbePath(setting.pVar));
        if (pCell == nullptr) return CannotBuild("the compiled network lacks a global of the model");
        *pCell = setting.dValue;
    }
    return kExitOk;
}

bool NativeRun::Run(double dLength, double dStep, RunRecord& record, const Deadline& deadline, std::string& sWhy)
{
    RecordingObserver observer(record, deadline);
    if (!m_runner.Run(dLength, dStep, observer, sWhy)) return false;
    // An empty text means no cycle failed; otherwise the text becomes the record's message, which
    // ReportFailure prints later.
    const std::string sFailure = m_runner.Failure();
    if (!sFailure.empty()) record.AddFailure(sFailure);
    return true;
}
