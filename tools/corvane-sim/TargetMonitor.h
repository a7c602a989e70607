#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CsvFile.h"

class TargetClient;
struct MonitorBatch;
struct MonitorSample;
struct TargetStatus;

struct MonitorOptions {
    std::vector<std::string> vProbes;
    std::uint32_t nEvery = 1;
    long long nCount = 0;  // rows to write; 0: until the target's run ends or a stop signal
    std::string sCsv = "-";
};

// corvane-sim target ... monitor: streams the probes of the target's running
// network into a CSV laid out as run writes it, one row per sample in cycle
// order, until nCount rows, the end of the target's run (asked of the target
// whenever no sample came for a while) or SIGINT/SIGTERM, which end it as a
// success. Samples the target dropped because this client fell behind are
// counted and said at the end.
class TargetMonitor {
public:
    TargetMonitor(TargetClient& client, const MonitorOptions& options) : m_client(client), m_options(options) {}
    TargetMonitor(const TargetMonitor&) = delete;
    TargetMonitor& operator=(const TargetMonitor&) = delete;

    // The exit status, having said why on stderr when it is not 0.
    int Run();

private:
    int Follow();
    int Take(const MonitorBatch& batch, bool& bDone);
    int WriteRow(const MonitorSample& sample);
    int AskWhetherRunning(bool& bEnded);
    int Ended(const TargetStatus& status) const;
    int CannotWrite(int nError) const;

    TargetClient& m_client;
    const MonitorOptions& m_options;
    CsvFile m_csv;
    long long m_nRows = 0;
    std::uint64_t m_nLost = 0;
};
