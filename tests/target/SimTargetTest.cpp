// corvane-sim target as a whole process: its command line refused before
// any connection, and its commands against a corvane-target on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TargetProcess.h"
#include "TestHooks.h"
#include "model/CModelDoc.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"

namespace {

using namespace std::chrono_literals;

// A loopback port nothing listens on: bound, then let go.
int FreePort()
{
    // Binding to loopback port 0 lets the kernel pick a free port, which getsockname reads back;
    // closing the socket releases it, so nothing listens there when the test connects.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength);
    close(fd);
    return ntohs(address.sin_port);
}

// Each test gets a temporary folder and a fresh key file in it, so a refusal about the key can
// only come from a path the test chose.
class SimTarget : public testing::Test {
protected:
    void SetUp() override
    {
        m_sKey = m_temp.Path() + "/key";
        TargetKey key;
        // Create returns an empty string on success and the reason otherwise; a fatal failure here
        // keeps the test body from running without a key.
        ASSERT_EQ("", key.Create(m_sKey));
    }

    ProcessResult Sim(std::vector<std::string> vArgs)
    {
        vArgs.insert(vArgs.begin(), "target");
        return RunProcess(CORVANE_SIM, vArgs);
    }

    TempFolder m_temp;
    std::string m_sKey;
};

// The one line a refusal says, whole.
void ExpectOneLine(const ProcessResult& result, int nStatus, const std::string& sLine)
{
    EXPECT_EQ(nStatus, result.nStatus) << result.sErr;
    // Stderr must be exactly the prefixed line and one newline, so a refusal that prints a second
    // line or a usage text fails here.
    EXPECT_EQ("corvane-sim target: " + sLine + "\n", result.sErr);
    EXPECT_EQ("", result.sOut);
}

struct RefusalCase {
    std::vector<std::string> vArgs;  // KEY stands for a key file that exists
    // The exit status expected: 64 for a wrong command line, 4 for a key file that cannot be read.
    int nStatus;
    // The refusal's text after the "corvane-sim target: " prefix; a "NONE" in it becomes the same
    // path as the argument.
    const char* pLine;
};

TEST_F(SimTarget, AWrongCommandLineIsRefusedWithItsReasonBeforeAnyConnection)
{
    // A target on port 1 would be unreachable: each refusal comes first.
    const RefusalCase kCases[] = {
        {{"::1", "status"}, 64, "bad address '::1': an IPv6 address goes in brackets, as in [::1]:7350"},
        {{"[::1", "status"}, 64, "bad address '[::1': an IPv6 address goes in brackets, as in [::1]:7350"},
        {{"127.0.0.1:0", "status"}, 64, "bad address '127.0.0.1:0': the port must be a whole number from 1 to 65535"},
        {{"[::1]:65536", "status"}, 64, "bad address '[::1]:65536': the port must be a whole number from 1 to 65535"},
        {{"127.0.0.1:x", "status"}, 64, "bad address '127.0.0.1:x': the port must be a whole number from 1 to 65535"},
        {{":7350", "status"}, 64, "bad address ':7350': no host before the port"},
        {{"127.0.0.1:1"}, 64, "missing command: give status, write, verify, erase, start, stop or monitor"},
        {{"127.0.0.1:1", "--key", "KEY"}, 64,
         "missing command: give status, write, verify, erase, start, stop or monitor"},
        {{"127.0.0.1:1", "--key"}, 64, "missing value after '--key'"},
        {{"127.0.0.1:1", "reboot"}, 64,
         "unknown command 'reboot': give status, write, verify, erase, start, stop or monitor"},
        {{"127.0.0.1:1", "--port", "1", "status"}, 64, "unknown option '--port'"},
        {{"127.0.0.1:1", "status", "now"}, 64, "unexpected argument 'now'"},
        {{"127.0.0.1:1", "write"}, 64, "missing MODEL.crv"},
        {{"127.0.0.1:1", "verify", "--stop", "m.crv"}, 64, "unknown option '--stop'"},
        {{"127.0.0.1:1", "write", "a.crv", "b.crv"}, 64, "unexpected argument 'b.crv'"},
        {{"127.0.0.1:1", "monitor"}, 64, "monitor needs at least one --probe PATH"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--count", "0"}, 64,
         "bad --count '0': give a whole number above zero"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--count", "-3"}, 64,
         "bad --count '-3': give a whole number above zero"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--every", "4294967296"}, 64,
         "bad --every '4294967296': give a whole number from 1 to 4294967295"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--every", "0"}, 64,
         "bad --every '0': give a whole number from 1 to 4294967295"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--step", "1"}, 64, "unknown option '--step' of monitor"},
        {{"127.0.0.1:1", "monitor", "--probe"}, 64, "missing value after '--probe'"},
        {{"127.0.0.1:1", "--key", "NONE", "status"}, 4, "key file 'NONE': No such file or directory"},
    };
    for (const RefusalCase& refusal : kCases) {
        std::vector<std::string> vArgs = refusal.vArgs;
        std::string sLine = refusal.pLine;
        const std::string sNone = m_temp.Path() + "/none";
        // KEY becomes the fixture's real key file and NONE a path in the temporary folder that is
        // never created, so "--key NONE" reads as "--key <temp>/none" and fails with ENOENT.
        for (std::string& sArg : vArgs) sArg = sArg == "KEY" ? m_sKey : sArg == "NONE" ? sNone : sArg;
        // Only the first "NONE" is replaced; each expected line holds at most one.
        if (size_t nAt = sLine.find("NONE"); nAt != std::string::npos) sLine.replace(nAt, 4, sNone);
        // The substituted arguments are printed with any failure, so it is clear which case of the
        // table broke.
        SCOPED_TRACE(testing::PrintToString(vArgs));
        ExpectOneLine(Sim(vArgs), refusal.nStatus, sLine);
    }
}

TEST_F(SimTarget, TheDefaultKeyIsTheOneATargetOfThisUserKeeps)
{
    const std::string sState = m_temp.Path() + "/state";
    {
        // With an absolute XDG_STATE_HOME the default key is <XDG_STATE_HOME>/corvane-target/key.
        // The folder never exists, so the refusal is status 4, reached before port 1 is tried. The
        // braces end this setting before the next one is made.
        ScopedEnv state("XDG_STATE_HOME", sState.c_str());
        ExpectOneLine(Sim({"127.0.0.1:1", "status"}), 4,
                      "key file '" + sState + "/corvane-target/key': No such file or directory");
    }
    // A relative XDG_STATE_HOME is passed over, as the expected path shows, and the key is looked
    // for under HOME/.local/state instead.
    ScopedEnv state("XDG_STATE_HOME", "relative");
    ScopedEnv home("HOME", m_temp.Path().c_str());
    ExpectOneLine(Sim({"127.0.0.1:1", "status"}), 4,
                  "key file '" + m_temp.Path() + "/.local/state/corvane-target/key': No such file or directory");
}

TEST_F(SimTarget, AnUnreachableTargetIsSaidWithTheAddress)
{
    // Nothing listens on this port, so connect fails with ECONNREFUSED. The refusal is status 7
    // and names the whole address, port included.
    const std::string sAddress = "127.0.0.1:" + std::to_string(FreePort());
    ExpectOneLine(Sim({sAddress, "--key", m_sKey, "start"}), 7,
                  "cannot connect to " + sAddress + ": Connection refused");
}

TEST_F(SimTarget, AModelThatWouldNotRunIsRefusedBeforeConnecting)
{
    // Port 1 is unreachable: the model's faults come first, with run's statuses.
    const std::string sUnreadable = WriteTempFile("not a model", ".crv");
    // A file that is not a model fails to load with status 4.
    ProcessResult result = Sim({"127.0.0.1:1", "--key", m_sKey, "write", sUnreadable});
    std::remove(sUnreadable.c_str());
    EXPECT_EQ(4, result.nStatus) << result.sErr;
    // No "connect" in stderr shows that the refusal came from the model, before port 1 was tried.
    EXPECT_EQ(std::string::npos, result.sErr.find("connect")) << result.sErr;

    // A model path that does not exist is refused with the same status 4.
    result = Sim({"127.0.0.1:1", "--key", m_sKey, "verify", m_temp.Path() + "/missing.crv"});
    EXPECT_EQ(4, result.nStatus) << result.sErr;

    MessageLog quiet;
    CModelDoc doc;
    doc.AddBlock(BLOCK_FUNCTION, 0, 0);
    doc.m_pBlockCurr->m_sScript = "module [y] = Broken() { y = ; }";
    const std::string sBroken = m_temp.Path() + "/broken.crv";
    // Save reports success with an empty sWhy.
    ASSERT_EQ("", doc.Save(sBroken.c_str()).sWhy);
    result = Sim({"127.0.0.1:1", "--key", m_sKey, "write", "--stop", sBroken});
    // A model that does not compile ends with status 1, even with --stop, and again before any
    // connection.
    EXPECT_EQ(1, result.nStatus) << result.sErr;
    EXPECT_NE(std::string::npos, result.sErr.find(":1:29: Error: syntax error")) << result.sErr;
    EXPECT_EQ(std::string::npos, result.sErr.find("connect")) << result.sErr;
}

// Examples are read from the source tree, so these tests use the same files the project ships.
std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vLines;
    // Only text ended by '\n' becomes a line, so "a\nb" gives {"a"} and "" gives none. Every row
    // the tools print ends with a newline, so the count is the header plus the rows.
    for (size_t nStart = 0, nEnd; (nEnd = sText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        vLines.push_back(sText.substr(nStart, nEnd - nStart));
    return vLines;
}

// The time column of a CSV row.
std::string TimeOf(const std::string& sRow) { return sRow.substr(0, sRow.find(',')); }

// Reads a FIFO in a thread of its own: up to its first row at once, then,
// after a pause in which the writer blocks, everything to its end.
class FifoReader {
public:
    // The constructor makes the FIFO with mode 0600 and starts the reader. That thread's open
    // blocks until some writer opens the FIFO.
    FifoReader(std::string sPath, std::chrono::milliseconds pause) : m_sPath(std::move(sPath)), m_pause(pause)
    {
        EXPECT_EQ(0, mkfifo(m_sPath.c_str(), 0600));
        // m_thread is declared last and assigned in the body, so every member the thread reads is
        // already constructed.
        m_thread = std::thread([this] { Read(); });
    }
    // The destructor joins through Finish, so no FifoReader is destroyed with a joinable thread,
    // which would end the process.
    ~FifoReader() { Finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Waits up to a minute for the header and nRows rows.
    bool WaitForRows(size_t nRows)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The header counts as a line, so WaitForRows(2) needs three newlines. It returns false if
        // they have not come within 60 s.
        return m_changed.wait_for(lock, 60s, [&] { return m_nLines > nRows; });
    }
    // Everything read, once the writer closed it; a writer that never came
    // is stood in for, so the reader ends either way.
    std::string Finish()
    {
        // Only the first call joins; later calls return the text already gathered.
        if (m_thread.joinable()) {
            // With the reader already gone, this nonblocking open finds no reader and returns -1
            // (ENXIO), which is why close is guarded.
            const int fd = open(m_sPath.c_str(), O_WRONLY | O_NONBLOCK);
            m_thread.join();
            if (fd >= 0) close(fd);
        }
        // After the join the reader thread no longer writes m_sText, so it is read without the
        // lock.
        return m_sText;
    }

private:
    void Read()
    {
        const int fd = open(m_sPath.c_str(), O_RDONLY);
        char aBuffer[65536];
        bool bPaused = false;
        // The loop stops when read returns 0, once every writer has closed, or -1 on an error.
        for (ssize_t nRead; (nRead = read(fd, aBuffer, sizeof aBuffer)) > 0;) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sText.append(aBuffer, static_cast<size_t>(nRead));
            // Newlines are counted per chunk, so a line split across two reads is still counted
            // once, when its '\n' arrives.
            m_nLines += static_cast<size_t>(std::count(aBuffer, aBuffer + nRead, '\n'));
            m_changed.notify_all();
            // After the header and the first row, the thread sleeps once for m_pause without
            // reading. The pipe fills and the writer blocks, which is the back-pressure the
            // lost-samples test needs.
            if (m_nLines >= 2 && !bPaused) {
                bPaused = true;
                std::this_thread::sleep_for(m_pause);
            }
        }
        close(fd);
    }

    std::string m_sPath;
    std::chrono::milliseconds m_pause;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_sText;
    // The count of '\n' read so far, guarded by m_mutex like m_sText; WaitForRows waits on it.
    size_t m_nLines = 0;
    std::thread m_thread;
};

// A corvane-target on a free loopback port with a state folder of its own,
// and corvane-sim target talking to it with its key.
class SimTargetServer : public SimTarget {
protected:
    void StartTarget()
    {
        // The old Target is destroyed before the new one is made, so the two never run on the
        // state folder together.
        m_pTarget.reset();  // a restart takes the same state folder
        m_pTarget = std::make_unique<Target>(
            m_temp, std::vector<std::string>{"--state", State(), "--listen", "127.0.0.1:0", "--no-realtime"});
        m_nPort = m_pTarget->Port();
        // Port 0 here means the target never listened; its error text comes with the failure.
        ASSERT_NE(m_nPort, 0) << m_pTarget->Err();
        // The target creates its key in the state folder. m_key holds it for clients made directly
        // with TargetClient. Load returns "" on success.
        ASSERT_EQ(m_key.Load(State() + "/key"), "");
    }
    std::string State() const { return m_temp.Path() + "/state"; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_nPort); }

    ProcessResult Cli(std::vector<std::string> vArgs)
    {
        vArgs.insert(vArgs.begin(), {Address(), "--key", State() + "/key"});
        return Sim(vArgs);
    }
    // The command succeeds, printing sOut and nothing on stderr.
    void ExpectDone(std::vector<std::string> vArgs, const std::string& sOut = "")
    {
        SCOPED_TRACE(testing::PrintToString(vArgs));
        const ProcessResult result = Cli(std::move(vArgs));
        EXPECT_EQ(0, result.nStatus) << result.sErr;
        EXPECT_EQ(sOut, result.sOut);
        EXPECT_EQ("", result.sErr);
    }
    // The value of a line "NAME: VALUE" of status.
    std::string StatusLine(const std::string& sName)
    {
        const ProcessResult result = Cli({"status"});
        EXPECT_EQ(0, result.nStatus) << result.sErr;
        for (const std::string& sLine : Lines(result.sOut))
            if (sLine.rfind(sName + ": ", 0) == 0) return sLine.substr(sName.size() + 2);
        // No expectation ever matches this text, so a missing field fails with its name shown.
        return "(no line " + sName + ")";
    }
    // A model of one function block at a 1 ms step, saved in the folder.
    std::string OneBlock(const char* pName, const std::string& sScript)
    {
        MessageLog quiet;
        CModelDoc doc;
        AddFunctionBlock(doc, 40, sScript);
        doc.m_nSimMode = 1;
        // A step of 0.001 s over a length of 1 s: the 1 ms step the monitor comparisons and row
        // counts assume.
        doc.m_dStepTime = 0.001;
        doc.m_dSimLength = 1;
        const std::string sPath = m_temp.Path() + "/" + pName;
        EXPECT_EQ("", doc.Save(sPath.c_str()).sWhy);
        return sPath;
    }

    std::unique_ptr<Target> m_pTarget;
    std::uint16_t m_nPort = 0;
    TargetKey m_key;
};

// The monitor starts at whatever cycle the target has reached; its rows
// are matched to the run's by the time of its second row, which no other
// row of the run shares (only cycles 0 and 1 share a time, 0), and then
// compared as text: the shortest text of a double is the double, bit for bit.
void ExpectRowsOfTheRun(const std::vector<std::string>& vMonitor, const std::string& sModel, const char* pProbe)
{
    // The header and at least two rows are needed, since vMonitor[2] is read below.
    ASSERT_GE(vMonitor.size(), 3u);
    const double dLast = std::stod(TimeOf(vMonitor.back()));
    // The run goes 0.01 s, ten 1 ms steps, past the monitor's last time so that it covers every
    // monitored row. For a last time of 0.523 the length is 0.533.
    const ProcessResult run = RunProcess(CORVANE_SIM, {"run", sModel, "--probe", pProbe, "--csv", "-", "--quiet",
                                                       "--length", std::to_string(dLast + 0.01)});
    ASSERT_EQ(0, run.nStatus) << run.sErr;
    const std::vector<std::string> vRun = Lines(run.sOut);
    ASSERT_EQ(vRun[0], vMonitor[0]) << "the header";
    // The search starts at row 2 because rows 1 and 2 of the run, cycles 0 and 1, both have time
    // 0. A monitor whose second row is at time 0 is then matched to cycle 1, and its first row to
    // cycle 0.
    size_t nSecond = 2;  // the run's row of the monitor's second one
    while (nSecond < vRun.size() && TimeOf(vRun[nSecond]) != TimeOf(vMonitor[2])) nSecond++;
    ASSERT_LT(nSecond, vRun.size()) << "no row of the run at time " << TimeOf(vMonitor[2]);
    // Monitor rows 1 to size-1 map to run rows nSecond-1 to nSecond+size-3, so the last of them
    // must exist in the run.
    ASSERT_LE(nSecond - 1 + vMonitor.size() - 1, vRun.size());
    // Row i of the monitor is compared with run row nSecond-2+i: with nSecond 57, monitor row 1 is
    // run row 56 and row 2 is run row 57.
    for (size_t i = 1; i < vMonitor.size(); i++) EXPECT_EQ(vRun[nSecond - 2 + i], vMonitor[i]) << "monitor row " << i;
}

TEST_F(SimTargetServer, WritesVerifiesAndMonitorsTheNetworkAsRunComputesItAndKeepsItOverARestart)
{
    StartTarget();
    const std::string sPid = Example("library-pid.crv");
    // Before any write, verify prints its answer on stdout and ends with status 8.
    const ProcessResult empty = Cli({"verify", sPid});
    EXPECT_EQ(8, empty.nStatus) << empty.sErr;
    EXPECT_EQ("the target holds no network\n", empty.sOut);
    ExpectDone({"write", sPid});
    ExpectDone({"verify", sPid}, "same network\n");
    const std::string sHash = StatusLine("network");
    // The hash reported by status is 64 characters long.
    EXPECT_EQ(64u, sHash.size()) << sHash;
    // A different model also gives status 8, and its message names the hash of the stored network.
    const ProcessResult other = Cli({"verify", Example("pid-loop.crv")});
    EXPECT_EQ(8, other.nStatus) << other.sErr;
    EXPECT_EQ("the target holds another network (" + sHash + ")\n", other.sOut);

    ExpectDone({"start"});
    const std::string sCsv = m_temp.Path() + "/monitor.csv";
    ExpectDone({"monitor", "--probe", "Plant.y", "--every", "1", "--count", "200", "--csv", sCsv});
    const std::vector<std::string> vMonitor = Lines(ReadAll(sCsv));
    // A count of 200 at every cycle gives the header and 200 rows.
    EXPECT_EQ(201u, vMonitor.size());
    ExpectRowsOfTheRun(vMonitor, sPid, "Plant.y");
    EXPECT_EQ("running", StatusLine("state"));

    // The target is killed without any shutdown. After the restart the stored network is still
    // there, but the state is stopped: the run does not resume by itself.
    EXPECT_EQ(-1, m_pTarget->StopWith(SIGKILL));
    StartTarget();
    ExpectDone({"verify", sPid}, "same network\n");
    EXPECT_EQ("stopped", StatusLine("state"));
}

TEST_F(SimTargetServer, StatusSaysEveryFieldOnALineOfItsOwn)
{
    StartTarget();
    const ProcessResult result = Cli({"status"});
    ASSERT_EQ(0, result.nStatus) << result.sErr;
    const std::vector<std::string> vLines = Lines(result.sOut);
    const std::vector<std::string> vNames = {"state",    "network",   "cycle",     "time",    "step",
                                             "lateness", "execution", "overruns",  "real-time", "runs as",
                                             "I/O datagrams"};
    // Exactly these eleven lines, in this order, and nothing more.
    ASSERT_EQ(vNames.size(), vLines.size()) << result.sOut;
    for (size_t i = 0; i < vNames.size(); i++) EXPECT_EQ(0u, vLines[i].rfind(vNames[i] + ": ", 0)) << vLines[i];
    EXPECT_EQ("empty (no network)", StatusLine("state"));
    EXPECT_EQ("none", StatusLine("network"));
    EXPECT_EQ(0u, StatusLine("real-time").rfind("not granted", 0)) << "the target runs with --no-realtime";
    EXPECT_EQ("engine", StatusLine("runs as"));
}

TEST_F(SimTargetServer, ASecondClientIsBusyWhileTheFirstHoldsTheWriterRole)
{
    StartTarget();
    const std::string sPid = Example("library-pid.crv");
    ExpectDone({"write", sPid});
    TargetClient first;
    // A direct client connects with the target's key, within a 5 s limit. Its Start leaves it
    // holding the writer role.
    ASSERT_EQ("", first.Connect("127.0.0.1", m_nPort, m_key, 5s));
    ASSERT_EQ("", first.Start());
    // Each command that changes the target is refused with status 7 while another client holds the
    // role.
    for (std::vector<std::string> vArgs : {std::vector<std::string>{"stop"}, {"write", "--stop", sPid}, {"erase"}}) {
        SCOPED_TRACE(vArgs[0]);
        ExpectOneLine(Cli(vArgs), 7, "target refused: busy");
    }
    // Status needs no role, so it still answers.
    EXPECT_EQ("running", StatusLine("state")) << "asking is for everyone";
    first.Disconnect();
    // The target lets the role go once it has seen the disconnect.
    ProcessResult write = Cli({"write", sPid});
    // The target lets the role go only after it notices the disconnect. The write is retried every
    // 50 ms, up to 100 times (about 5 s), for as long as the answer is still "busy".
    for (int i = 0; i < 100 && write.sErr == "corvane-sim target: target refused: busy\n"; i++) {
        std::this_thread::sleep_for(50ms);
        write = Cli({"write", sPid});
    }
    // With the role free, the write is refused only because the network is running; write --stop
    // then goes through.
    ExpectOneLine(write, 7, "target refused: running: stop the network first, or write with stop");
    ExpectDone({"write", "--stop", sPid});
    EXPECT_EQ("stopped", StatusLine("state"));
}

TEST_F(SimTargetServer, AMonitorEndsWhenTheRunItWatchesStopsOrFails)
{
    StartTarget();
    ExpectDone({"write", Example("library-pid.crv")});
    ExpectDone({"start"});
    {
        // A pause of 0 ms means the reader never holds back the monitor.
        FifoReader reader(m_temp.Path() + "/fifo", 0ms);
        // Without --count the monitor runs until the run ends, so it runs in another thread while
        // this one stops the run.
        auto monitor = std::async(std::launch::async, [this] {
            return Cli({"monitor", "--probe", "Plant.y", "--csv", m_temp.Path() + "/fifo"});
        });
        // The header and two rows show the monitor is streaming before the stop is sent.
        ASSERT_TRUE(reader.WaitForRows(2));
        ExpectDone({"stop"});
        const ProcessResult result = monitor.get();
        // A monitor ended by a stop ends with status 0 and says nothing on stderr.
        EXPECT_EQ(0, result.nStatus) << result.sErr;
        EXPECT_EQ("", result.sErr);
        EXPECT_EQ(0u, reader.Finish().rfind("time,Plant.y\n", 0));
    }

    const std::string sFails =
        OneBlock("fails.crv", "module [y] = Plant()\n{\n    y = TIME;\n    if (TIME > 3) y = missing;\n}\n");
    const ProcessResult written = Cli({"write", "--stop", sFails});
    EXPECT_EQ(0, written.nStatus) << written.sErr;
    // The write succeeds and passes the compiler's warning through on stderr.
    EXPECT_NE(std::string::npos, written.sErr.find("Warning: Variable 'missing' is not declared")) << "as check says";
    ExpectDone({"start"});
    const ProcessResult failed = Cli({"monitor", "--probe", "Plant.y"});
    // A run that fails ends the monitor with status 2 and a single stderr line naming the block,
    // the script line and the simulated time.
    EXPECT_EQ(2, failed.nStatus) << failed.sErr;
    EXPECT_EQ(0u, failed.sErr.rfind("corvane-sim target: the target's run failed: Plant:4:", 0)) << failed.sErr;
    EXPECT_NE(std::string::npos, failed.sErr.find(": Error: Variable 'missing' not defined at simulated time 3.0"))
        << failed.sErr;
    EXPECT_EQ(1u, Lines(failed.sErr).size()) << failed.sErr;
    // Without --csv the rows go to stdout, starting with the header.
    EXPECT_EQ(0u, failed.sOut.rfind("time,Plant.y\n", 0));
}

TEST_F(SimTargetServer, ARefusedMonitorSaysWhyAndWritesNoCsv)
{
    StartTarget();
    ExpectDone({"write", Example("library-pid.crv")});
    // A monitor is refused before start and for a probe whose block does not exist, each with
    // status 7 and the target's reason.
    ExpectOneLine(Cli({"monitor", "--probe", "Plant.y"}), 7, "target refused: not running");
    ExpectDone({"start"});
    ExpectOneLine(Cli({"monitor", "--probe", "Nope.y"}), 7, "target refused: no such probe 'Nope.y': no block 'Nope'");
}

TEST_F(SimTargetServer, AStopSignalEndsAMonitorAsASuccessAndKeepsItsRows)
{
    StartTarget();
    ExpectDone({"write", Example("library-pid.crv")});
    ExpectDone({"start"});
    const std::string sCsv = m_temp.Path() + "/interrupted.csv";
    // timeout sends SIGINT after 3 s, and --preserve-status makes its exit status the monitor's
    // own, so 0 means the monitor ended on SIGINT as a success.
    const ProcessResult result = RunProcess("/usr/bin/timeout", {"--preserve-status", "-s", "INT", "3", CORVANE_SIM,
                                                                 "target", Address(), "--key", State() + "/key",
                                                                 "monitor", "--probe", "Plant.y", "--csv", sCsv});
    EXPECT_EQ(0, result.nStatus) << result.sErr;
    EXPECT_EQ("", result.sErr);
    const std::vector<std::string> vRows = Lines(ReadAll(sCsv));
    // 3 s at a 1 ms step would be about 3000 rows; more than 100 is a loose lower bound.
    EXPECT_GT(vRows.size(), 100u) << "3 s of a 1 ms step";
    // The rows written before the signal still match the run row for row.
    ExpectRowsOfTheRun(vRows, Example("library-pid.crv"), "Plant.y");
}

// A client that stops reading (its CSV goes to a FIFO nobody reads for a
// while) makes the target drop samples; the client says how many at the end.
TEST_F(SimTargetServer, SamplesLostWhileTheClientFellBehindAreSaidAtTheEnd)
{
    StartTarget();
    ExpectDone({"write", OneBlock("zero.crv", "module [y] = Zero() { y = 0; }")});
    ExpectDone({"start"});
    const std::string sFifo = m_temp.Path() + "/fifo";
    // The most probes a monitor takes: 32 KiB a sample, so the target's ring
    // and the sockets' buffers fill within about a second.
    std::vector<std::string> vArgs = {"monitor", "--count", "3000", "--csv", sFifo};
    // The same probe is repeated kMaxProbes times, making each sample as large as a monitor
    // allows.
    for (size_t i = 0; i < TargetProtocol::kMaxProbes; i++) vArgs.insert(vArgs.end(), {"--probe", "Zero.y"});
    // After the first row the reader stops for 4 s, so the FIFO fills, the client stops reading
    // its socket, and the target's ring overflows.
    FifoReader reader(sFifo, 4s);
    const ProcessResult result = Cli(vArgs);
    EXPECT_EQ(0, result.nStatus) << result.sErr;
    // Lost samples do not shorten the CSV: it still holds the header and all 3000 rows.
    EXPECT_EQ(3001u, Lines(reader.Finish()).size());
    const std::string sStart = "corvane-sim target: lost ";
    const std::string sEnd = " samples: the client did not keep up\n";
    ASSERT_EQ(0u, result.sErr.rfind(sStart, 0)) << result.sErr;
    ASSERT_GT(result.sErr.size(), sStart.size() + sEnd.size());
    EXPECT_EQ(sEnd, result.sErr.substr(result.sErr.size() - sEnd.size()));
    // stoull reads the number after "lost " and stops at the space; at least one sample must have
    // been lost.
    EXPECT_GT(std::stoull(result.sErr.substr(sStart.size())), 0u);
}

}  // namespace
