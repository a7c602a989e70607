// corvane-target serving clients over loopback: a network written, verified,
// run and monitored bit for bit as corvane-sim runs it, kept over a restart,
// and the faults a target must survive, each closing one connection at most.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CsvRows.h"
#include "ProcessRunner.h"
#include "TargetProcess.h"
#include "TestHooks.h"
#include "model/CModelDoc.h"
#include "target/NetworkBundle.h"
#include "target/NetworkHash.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"

namespace {

using namespace std::chrono_literals;

// For example, Example("pid-loop.crv") gives CORVANE_SOURCE_DIR followed by
// "/examples/pid-loop.crv".
std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

// The client reads the library's pieces from the user's library, here the
// tests' own data home; the target never reads a file a network names.
NetworkBundle BundleOf(const std::string& sModelPath)
{
    // XDG_DATA_HOME must be set for the tests; the library is copied only when it is absent, so
    // later calls reuse the first copy.
    const std::filesystem::path library = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "corvane/Library";
    if (!std::filesystem::exists(library)) {
        // Only the parent is created, because a recursive copy of a directory creates the Library
        // folder itself.
        std::filesystem::create_directories(library.parent_path());
        std::filesystem::copy(std::filesystem::path(CORVANE_SOURCE_DIR) / "library", library,
                              std::filesystem::copy_options::recursive);
    }
    NetworkBundle bundle;
    std::string sWhy;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return a value; on failure the
    // bundle comes back as far as it was filled.
    EXPECT_TRUE(ReadBundle(sModelPath, bundle, sWhy)) << sWhy;
    return bundle;
}

// One function block of the script at a 10 ms step, as a target receives it.
NetworkBundle OneBlock(const std::string& sScript)
{
    CModelDoc doc;
    AddFunctionBlock(doc, 40, sScript);
    doc.m_nSimMode = 1;
    // A step of 0.01 s gives the target 10 ms cycles.
    doc.m_dStepTime = 0.01;
    std::ostringstream model;
    // Saving into a string stream gives the model text without writing a file.
    EXPECT_TRUE(doc.Save(&model)) << sScript;
    NetworkBundle bundle;
    bundle.sModel = model.str();
    return bundle;
}

std::string HashOf(const NetworkBundle& bundle)
{
    std::string sHash, sWhy;
    EXPECT_TRUE(BundleHash(bundle, sHash, sWhy)) << sWhy;
    return sHash;
}

// A target on a free loopback port with a state folder of its own.
class TargetServer : public ::testing::Test {
protected:
    // A fatal assertion here ends only this function, not the calling test; each call starts a new
    // process in place of m_pTarget, and the key is loaded only after the target has announced its
    // port.
    void StartTarget(std::vector<std::string> vExtra = {})
    {
        // Port 0 makes the system pick a free port, which Port() reads back from the target's
        // standard error.
        std::vector<std::string> vArgs = {"--state", State(), "--listen", "127.0.0.1:0", "--no-realtime"};
        vArgs.insert(vArgs.end(), vExtra.begin(), vExtra.end());
        m_pTarget = std::make_unique<Target>(m_temp, vArgs);
        m_nPort = m_pTarget->Port();
        ASSERT_NE(m_nPort, 0) << m_pTarget->Err();
        ASSERT_EQ(m_key.Load(State() + "/key"), "");
    }
    // Each start uses the same path, so a restarted target finds whatever the previous one stored
    // there.
    std::string State() const { return m_temp.Path() + "/state"; }

    std::string Connect(TargetClient& client) { return client.Connect("127.0.0.1", m_nPort, m_key, 5s); }

    // The connection is opened and dropped here, so it never occupies the caller's session;
    // failures are recorded, but a default status still comes back.
    TargetStatus StatusNow()
    {
        TargetClient client;
        TargetStatus status;
        EXPECT_EQ(Connect(client), "");
        EXPECT_EQ(client.Status(status), "");
        return status;
    }

    // Asks until the target's status satisfies done, for up to a minute.
    template <typename Done>
    TargetStatus StatusWhen(Done done)
    {
        TargetStatus status;
        // Six hundred tries 100 ms apart make the minute; on timeout the last status is returned,
        // so callers check the condition again.
        for (int i = 0; i < 600; i++) {
            status = StatusNow();
            if (done(status)) break;
            std::this_thread::sleep_for(100ms);
        }
        return status;
    }

    std::string Written(const NetworkBundle& bundle)
    {
        TargetClient client;
        std::string sWhy = Connect(client);
        return sWhy.empty() ? client.Write(bundle, true) : sWhy;
    }

    TempFolder m_temp;
    std::unique_ptr<Target> m_pTarget;
    std::uint16_t m_nPort = 0;
    TargetKey m_key;
};

TEST_F(TargetServer, RunsTheWrittenNetworkAsCorvaneSimDoesAndKeepsItOverARestart)
{
    StartTarget();
    const NetworkBundle bundle = BundleOf(Example("library-pid.crv"));
    const std::string sHash = HashOf(bundle);
    TargetClient client;
    ASSERT_EQ(Connect(client), "");
    ASSERT_EQ(client.Write(bundle, false), "");
    bool bEqual = false;
    std::string sStored;
    // Verify tells whether the target's stored hash equals the one given, and returns the stored
    // hash as well.
    ASSERT_EQ(client.Verify(sHash, bEqual, sStored), "");
    EXPECT_TRUE(bEqual);
    EXPECT_EQ(sStored, sHash);
    ASSERT_EQ(client.Start(), "");
    ASSERT_EQ(client.Monitor({"Plant.y"}, 1), "");
    std::vector<MonitorSample> vSamples;
    // Batches are gathered until there are 200 samples, each batch within 5 s and with none lost,
    // so the cycles checked below must follow one another.
    while (vSamples.size() < 200) {
        MonitorBatch batch;
        ASSERT_EQ(client.NextSamples(batch, 5s), "");
        ASSERT_FALSE(batch.vSamples.empty()) << "no samples within 5 s";
        EXPECT_EQ(batch.nLost, 0u);
        vSamples.insert(vSamples.end(), batch.vSamples.begin(), batch.vSamples.end());
    }
    ASSERT_EQ(client.Stop(), "");
    client.Disconnect();

    // The run's rows, one per cycle from cycle 0, against the samples by cycle.
    const std::uint64_t nLast = vSamples[199].nCycle;
    // The length in seconds is (nLast + 10) * 0.001, for example 1.244 for nLast 1234, so that the
    // CSV has a row for every sampled cycle, since rows are indexed by cycle number.
    ProcessResult run = RunProcess(CORVANE_SIM, {"run", Example("library-pid.crv"), "--probe", "Plant.y", "--csv",
                                                 "-", "--length", std::to_string((nLast + 10) * 0.001)});
    ASSERT_EQ(run.nStatus, 0) << run.sErr;
    const auto vRows = CsvRows(run.sOut);
    for (std::size_t i = 0; i < 200; i++) {
        const MonitorSample& sample = vSamples[i];
        if (i > 0) {
            EXPECT_EQ(sample.nCycle, vSamples[i - 1].nCycle + 1);
        }
        ASSERT_LT(sample.nCycle, vRows.size());
        // Exact equality, with no tolerance: time and value must equal corvane-sim's bit for bit.
        EXPECT_EQ(sample.dTime, vRows[sample.nCycle][0]) << "cycle " << sample.nCycle;
        EXPECT_EQ(sample.vValues.at(0), vRows[sample.nCycle][1]) << "cycle " << sample.nCycle;
    }

    // After a clean stop the same state folder is reused; the stored network must still verify,
    // and the target comes back stopped rather than running.
    EXPECT_EQ(m_pTarget->StopWith(SIGTERM), 0);
    StartTarget();
    ASSERT_EQ(Connect(client), "");
    ASSERT_EQ(client.Verify(sHash, bEqual, sStored), "");
    EXPECT_TRUE(bEqual);
    EXPECT_EQ(StatusNow().nState, TargetStatus::STOPPED);
}

TEST_F(TargetServer, AWrongKeyIsRefusedAndTheTargetServesOthers)
{
    StartTarget();
    TargetKey wrong;
    // A freshly created key in another file, not the one the target made in its state folder.
    ASSERT_EQ(wrong.Create(m_temp.Path() + "/other-key"), "");
    TargetClient client;
    const std::string sWhy = client.Connect("127.0.0.1", m_nPort, wrong, 5s);
    EXPECT_NE(sWhy.find("wrong key"), std::string::npos) << sWhy;
    // A status asked with the right key shows the target still answers after the refusal and holds
    // no network.
    EXPECT_EQ(StatusNow().nState, TargetStatus::EMPTY);
}

// Bytes no client with the key sends: each closes its own connection only.
TEST_F(TargetServer, GarbageTruncatedAlteredAndCutFramesCloseOnlyTheirConnection)
{
    StartTarget();
    const NetworkBundle bundle = BundleOf(Example("library-pid.crv"));
    ASSERT_EQ(Written(bundle), "");
    struct Case {
        const char* pWhat;
        bool bHandshake;   // sent after a good handshake
        std::string sBytes;
    };
    const std::string kWriteHeader("\x00\x00\x10\x00\x12", 5);  // a 1 MiB write, little-endian length
    // Cases without a handshake reach the plain transport; those with one pass the key first, so
    // their bytes meet the checks behind it. The cut write announces 1 MiB but sends only 4096
    // bytes before closing.
    const Case kCases[] = {
        {"garbage", false, "GET / HTTP/1.0\r\n\r\n"},
        {"a huge length before the handshake", false, std::string("\xff\xff\xff\x7f\x01", 5)},
        {"a truncated header", false, std::string("\x20\x00", 2)},
        {"a frame with no MAC", true, std::string("\x00\x00\x00\x00\x11", 5)},
        {"an altered status frame", true, std::string("\x00\x00\x00\x00\x11", 5) + std::string(32, 'x')},
        {"a write cut off in the middle", true, kWriteHeader + std::string(4096, 'w')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pWhat);
        SecureConnection connection;
        const std::string sConnected = c.bHandshake ? connection.Connect("127.0.0.1", m_nPort, m_key, 5s)
                                                     : connection.Transport().Connect("127.0.0.1", m_nPort, 5s);
        ASSERT_EQ(sConnected, "");
        EXPECT_EQ(connection.Transport().Send(c.sBytes, 5s), "");
        connection.Close();
        // A fresh connection still sees the written network's hash, so the bad bytes changed
        // nothing and the target kept serving.
        const TargetStatus status = StatusNow();
        EXPECT_EQ(status.sHash, HashOf(bundle));
    }
}

TEST_F(TargetServer, OnlyTheFirstWriterMayChangeTheTargetUntilItLeaves)
{
    StartTarget();
    TargetClient first, second;
    ASSERT_EQ(Connect(first), "");
    ASSERT_EQ(Connect(second), "");
    // The first client to write becomes the one allowed to change the target.
    ASSERT_EQ(first.Write(BundleOf(Example("library-pid.crv")), false), "");
    // Member-function pointers run Start, Stop and Erase from the second client in one loop, and
    // each must be refused.
    for (auto command : {&TargetClient::Start, &TargetClient::Stop, &TargetClient::Erase})
        EXPECT_EQ((second.*command)(), "target refused: busy");
    TargetStatus status;
    EXPECT_EQ(second.Status(status), "");  // asking is for everyone
    first.Disconnect();
    // Once the first client leaves, the second may change the target, but a second Start and a
    // write while running are still refused with their own reasons.
    EXPECT_EQ(second.Start(), "");
    EXPECT_EQ(second.Start(), "target refused: already running");
    EXPECT_EQ(second.Write(BundleOf(Example("library-pid.crv")), false),
              "target refused: running: stop the network first, or write with stop");
}

TEST_F(TargetServer, AFailingOrEndlessRunStopsWithItsReasonAndTheTargetServesOn)
{
    // Any cycle longer than 0.2 s becomes a failure, which the endless loop of the second script
    // triggers.
    StartTarget({"--cycle-limit", "0.2"});
    struct Case {
        const char* pScript;
        const char* pFailure;
    };
    const Case kCases[] = {
        {"module [y] = Plant()\n{\n    y = TIME;\n    if (TIME > 0.1) y = missing;\n}\n",
         "Plant:4:31: Error: Variable 'missing' not defined at simulated time 0.11 s."},
        {"module [y] = Spin() { y = TIME; if (TIME > 0.055) { while (1) { y += 1; } } }",
         "cycle 7 ran longer than 0.2 s"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pFailure);
        TargetClient client;
        ASSERT_EQ(Connect(client), "");
        ASSERT_EQ(client.Write(OneBlock(c.pScript), true), "");
        ASSERT_EQ(client.Start(), "");
        // Disconnecting before waiting shows the failure is kept in the target's status for fresh
        // connections to read.
        client.Disconnect();
        const TargetStatus status = StatusWhen([](const TargetStatus& s) { return s.nState == TargetStatus::FAILED; });
        EXPECT_EQ(status.nState, TargetStatus::FAILED);
        // The failure text must match exactly, source position and simulated time included.
        EXPECT_EQ(status.sFailure, c.pFailure);
    }
}

// A monitor that never reads: the run goes on, the ring drops and counts,
// and the client learns how many it lost.
TEST_F(TargetServer, ASlowMonitorLosesSamplesButNeverHoldsTheRun)
{
    StartTarget();
    TargetClient client;
    ASSERT_EQ(Connect(client), "");
    ASSERT_EQ(client.Write(BundleOf(Example("library-pid.crv")), false), "");
    ASSERT_EQ(client.Start(), "");
    // The most probes a monitor takes: 32 KiB a sample, so the ring and the
    // socket's buffers fill within a few hundred cycles.
    ASSERT_EQ(client.Monitor(std::vector<std::string>(TargetProtocol::kMaxProbes, "Plant.y"), 1), "");
    // Cycles are counted from the moment the monitor started, and 3000 more must pass while the
    // client reads nothing.
    const std::uint64_t nFrom = StatusNow().nCycle;
    const TargetStatus status = StatusWhen([nFrom](const TargetStatus& s) { return s.nCycle > nFrom + 3000; });
    ASSERT_GT(status.nCycle, nFrom + 3000);
    EXPECT_EQ(status.nState, TargetStatus::RUNNING);
    std::uint64_t nLost = 0;
    // Up to 100 batches are read until one reports lost samples.
    for (int i = 0; i < 100 && nLost == 0; i++) {
        MonitorBatch batch;
        ASSERT_EQ(client.NextSamples(batch, 5s), "");
        nLost += batch.nLost;
    }
    EXPECT_GT(nLost, 0u);
}

// Counts the entries of /proc/PID/fd, where readdir also lists "." and "..", so the count is two
// over the open descriptors; comparisons are unaffected, and a missing folder gives 0.
std::size_t OpenDescriptors(pid_t nPid)
{
    std::size_t nCount = 0;
    DIR* pDir = opendir(("/proc/" + std::to_string(nPid) + "/fd").c_str());
    if (pDir == nullptr) return 0;
    while (readdir(pDir) != nullptr) nCount++;
    closedir(pDir);
    return nCount;
}

// atol skips the spaces after the six-character "VmRSS:" prefix and stops at " kB", giving KiB; 0
// when no such line is found.
long ResidentKiB(pid_t nPid)
{
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    for (std::string sLine; std::getline(status, sLine);)
        if (sLine.rfind("VmRSS:", 0) == 0) return std::atol(sLine.c_str() + 6);
    return 0;
}

TEST_F(TargetServer, AThousandConnectionsLeaveNoDescriptorOrMemoryBehind)
{
    StartTarget();
    // Every other connection also asks for status, so sessions that only connect and sessions that
    // exchange a request are both cycled.
    auto cycle = [this](int nCount) {
        for (int i = 0; i < nCount; i++) {
            TargetClient client;
            TargetStatus status;
            ASSERT_EQ(Connect(client), "");
            if (i % 2 == 0) {
                ASSERT_EQ(client.Status(status), "");
            }
            client.Disconnect();
        }
    };
    cycle(100);  // the first ones grow the heap to its working size
    // The baseline is taken after the warm-up, so the heap's first growth is not counted as a
    // leak.
    const std::size_t nDescriptors = OpenDescriptors(m_pTarget->Pid());
    const long nResident = ResidentKiB(m_pTarget->Pid());
    cycle(1000);
    // The last sessions' threads end just after their clients leave.
    for (int i = 0; i < 100 && OpenDescriptors(m_pTarget->Pid()) > nDescriptors; i++) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(OpenDescriptors(m_pTarget->Pid()), nDescriptors);
    // Resident memory may grow by less than 2048 KiB over the thousand connections.
    EXPECT_LT(ResidentKiB(m_pTarget->Pid()) - nResident, 2048);
}

}  // namespace
