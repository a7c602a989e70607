// Whole-process tests of corvane-sim on model files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "ProcessRunner.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int nExit;
    std::string sOut;
    std::string sErr;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimTool : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvane-sim-test-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Outcome Run(const std::string& sProgram, const std::string& sArgs)
    {
        std::string sCommand = sProgram + " " + sArgs + " >" + (m_dir / "out").string() + " 2>" +
                               (m_dir / "err").string() + " </dev/null";
        int nStatus = std::system(sCommand.c_str());
        return Outcome{WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, ReadAll(m_dir / "out"), ReadAll(m_dir / "err")};
    }
    Outcome Sim(const std::string& sArgs) { return Run(CORVANE_SIM, sArgs); }

    // A network of function blocks with these scripts, side by side, unlinked.
    std::string Network(const std::string& sName, std::initializer_list<const char*> scripts,
                        double dLength = 0.01)
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = dLength;
        int x = 0;
        for (const char* pScript : scripts) {
            doc.AddBlock(BLOCK_FUNCTION, x += 100, 0);
            doc.m_pBlockCurr->m_sScript = pScript;
        }
        std::string sPath = (m_dir / sName).string();
        EXPECT_EQ(doc.Save(sPath.c_str()), 1);
        return sPath;
    }

    std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

    fs::path m_dir;
};

const char kClock[] = "module [t, n] = Clock() { t = TIME; n += 1; }";

TEST_F(SimTool, RunWritesOneCsvRowPerCycle)
{
    std::string sNet = Network("clock.crv", {kClock});
    Outcome out = Sim("run " + sNet + " --length 0.01 --step 0.001 --probe Clock.n --probe Clock.t --csv -");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    std::vector<std::string> vLines;
    std::istringstream lines(out.sOut);
    for (std::string sLine; std::getline(lines, sLine);) vLines.push_back(sLine);
    ASSERT_EQ(vLines.size(), 13u) << out.sOut;
    EXPECT_EQ(vLines[0], "time,Clock.n,Clock.t");
    EXPECT_EQ(vLines[1], "0,1,0");
    EXPECT_EQ(vLines[2], "0,2,0");
    EXPECT_EQ(vLines[3], "0.001,3,0.001");
    EXPECT_EQ(vLines[12], "0.010000000000000002,12,0.010000000000000002");

    fs::path csv = m_dir / "every.csv";
    out = Sim("run " + sNet + " --length 0.01 --probe Clock.n --csv " + csv.string() + " --every 5");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_EQ(ReadAll(csv), "time,Clock.n\n0,1\n0.004,6\n0.009000000000000001,11\n");
}

TEST_F(SimTool, RunExitStatuses)
{
    std::string sClock = Network("clock.crv", {kClock});
    std::string sBad = Network("bad.crv", {kClock, "module [y] = Bad() { y = nowhere(); }"});
    std::string sSyntax = Network("syntax.crv", {"module [y] = Broken() { y = ; }"});
    std::string sEndless = Network("endless.crv", {"module [y] = Spin() { while (1) { y += 1; } }"});
    std::string sVersion = (m_dir / "version.crv").string();
    std::string sBytes = ReadAll(sClock);
    sBytes[6] = 101;
    std::ofstream(sVersion, std::ios::binary) << sBytes;
    struct Case {
        const char* pName;
        std::string sArgs;
        int nExit;
        std::string sErr;  // part of stderr
    };
    const Case kCases[] = {
        {"reaches its length", "run " + sClock, 0, ""},
        {"compile error", "run " + sSyntax, 1, ":1:29: Error: syntax error"},
        {"run-time error", "run " + sBad, 2,
         "corvane-sim: run failed at simulated time 0 s: Bad: Error: Function 'nowhere' not implemented.\n"},
        {"timeout", "run " + sEndless + " --timeout 0.3", 3, "corvane-sim: timed out: stopped after 0.3 s at simulated time 0 s\n"},
        {"missing file", "run " + (m_dir / "none.crv").string(), 4, "No such file or directory"},
        {"other version", "run " + sVersion, 4, "cannot load '" + sVersion + "': File version not match !\n"},
        {"unknown probe", "run " + sClock + " --probe Clock.nothing", 64, "Clock.nothing"},
        {"unknown block in probe", "run " + sClock + " --probe Missing/Clock.t", 64, "Missing/Clock.t"},
        {"zero step", "run " + sClock + " --step 0", 64, "bad step '0': give a finite number of seconds above zero"},
        {"unknown option", "run " + sClock + " --fast 1", 64, "--fast"},
        {"option without value", "run " + sClock + " --length", 64, "--length"},
        {"negative timeout", "run " + sClock + " --timeout -1", 64, "bad timeout '-1'"},
        {"timeout not a number", "run " + sClock + " --timeout nan", 64, "bad timeout 'nan'"},
        {"csv in a missing folder", "run " + sClock + " --csv " + (m_dir / "none" / "x.csv").string(), 64,
         "x.csv': No such file or directory"},
    };
    for (const Case& c : kCases) {
        Outcome out = Sim(c.sArgs);
        EXPECT_EQ(out.nExit, c.nExit) << c.pName << "\n" << out.sErr;
        EXPECT_NE(out.sErr.find(c.sErr), std::string::npos) << c.pName << "\n" << out.sErr;
    }
}

// The CSV file of a run that fails or is stopped never appears under its name,
// and a file already there stays as it was.
TEST_F(SimTool, CsvFileOnlyOfARunThatSucceeded)
{
    std::string sBad = Network("bad.crv", {kClock, "module [y] = Bad() { y = nowhere(); }"});
    std::string sEndless = Network("endless.crv", {kClock, "module [y] = Spin() { while (1) { y += 1; } }"});
    fs::path csv = m_dir / "rows.csv";
    for (const std::string& sArgs : {"run " + sBad, "run " + sEndless + " --timeout 0.2"}) {
        std::ofstream(csv) << "old\n";
        Outcome out = Sim(sArgs + " --probe Clock.n --csv " + csv.string());
        EXPECT_NE(out.nExit, 0) << sArgs;
        EXPECT_EQ(ReadAll(csv), "old\n") << sArgs;
        std::vector<std::string> vRows;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
            std::string sName = entry.path().filename().string();
            if (sName.rfind("rows.csv", 0) == 0) vRows.push_back(sName);
        }
        EXPECT_EQ(vRows, std::vector<std::string>{"rows.csv"}) << sArgs;
    }
    Outcome out = Sim("run " + Network("clock.crv", {kClock}) + " --probe Clock.n --csv " + csv.string());
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_EQ(ReadAll(csv).rfind("time,Clock.n\n0,1\n", 0), 0u);
}

// Each refusal is one line naming the file and why, with the load error
// status, for a script as for a model file.
TEST_F(SimTool, ReadsOnlyRegularFilesUpToTheLimit)
{
    fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path large = m_dir / "large";
    std::ofstream(large).close();
    ASSERT_EQ(truncate(large.c_str(), (off_t{64} << 20) + 1), 0);
    fs::path locked = m_dir / "locked";
    std::ofstream(locked) << kClock;
    fs::permissions(locked, fs::perms::none);
    struct Case {
        const char* pName;
        std::string sPath;
        std::string sErr;  // after "corvane-sim: "
        bool bStopsRoot;   // root reads it anyway
    };
    const Case kCases[] = {
        {"folder", m_dir.string(), "'" + m_dir.string() + "' is not a regular file", true},
        {"endless device", "/dev/zero", "'/dev/zero' is not a regular file", true},
        {"FIFO without a writer", fifo.string(), "'" + fifo.string() + "' is not a regular file", true},
        {"over the limit", large.string(), "'" + large.string() + "' is larger than 64 MiB", true},
        {"missing", (m_dir / "none").string(), "cannot read '" + (m_dir / "none").string() +
                                                   "': No such file or directory", true},
        {"read fails midway", "/proc/self/mem", "cannot read '/proc/self/mem': Input/output error", true},
        {"unreadable", locked.string(), "cannot read '" + locked.string() + "': Permission denied", false},
    };
    for (const Case& c : kCases) {
        if (!c.bStopsRoot && geteuid() == 0) continue;
        for (const char* pCommand : {"script", "info", "check", "run"}) {
            ProcessResult result = RunProcess(CORVANE_SIM, {pCommand, c.sPath});
            EXPECT_EQ(result.nStatus, 4) << pCommand << " " << c.pName;
            EXPECT_EQ(result.sErr, "corvane-sim: " + c.sErr + "\n") << pCommand << " " << c.pName;
        }
    }
}

// A file of exactly the limit is read; it is merely no model.
TEST_F(SimTool, FileOfTheLimitIsRead)
{
    fs::path limit = m_dir / "limit.crv";
    std::ofstream(limit).close();
    ASSERT_EQ(truncate(limit.c_str(), off_t{64} << 20), 0);
    Outcome out = Sim("check " + limit.string());
    EXPECT_EQ(out.nExit, 4);
    EXPECT_EQ(out.sErr, "corvane-sim: cannot load '" + limit.string() + "': Wrong file format\ncorvane-sim: '" +
                            limit.string() + "': the file does not begin with the signature of a model file\n");
}

// Without a run (script without --cycles) or before it (run), only a timeout
// counted from the start of the process, reading and compiling included,
// ends it early. No compile of twenty thousand functions ends within a
// millisecond.
TEST_F(SimTool, TimeoutCoversReadingAndCompiling)
{
    std::string sScript = "module [y] = M() { y = 1; }\n";
    for (int i = 0; i < 20000; i++) sScript += "function r = f" + std::to_string(i) + "(x) { r = x + 1; }\n";
    fs::path script = m_dir / "slow.txt";
    std::ofstream(script) << sScript;
    for (const std::string& sArgs : {"script " + script.string(), "run " + Network("slow.crv", {sScript.c_str()})}) {
        Outcome out = Sim(sArgs + " --timeout 0.001");
        EXPECT_EQ(out.nExit, 3) << sArgs;
        EXPECT_EQ(out.sErr, "corvane-sim: timed out: stopped after 0.001 s, before the run started\n") << sArgs;
    }
}

TEST_F(SimTool, RealTimeRunStopsAfterItsDuration)
{
    std::string sNet = Network("clock.crv", {kClock});
    Outcome out = Sim("run " + sNet + " --realtime 0.2 --probe Clock.t --csv -");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    std::istringstream lines(out.sOut);
    std::string sLine;
    std::getline(lines, sLine);
    double dLast = -1;
    int nRows = 0;
    while (std::getline(lines, sLine)) {
        double dTime = std::stod(sLine);
        EXPECT_GE(dTime, dLast);
        dLast = dTime;
        nRows++;
    }
    EXPECT_GT(nRows, 1);
    EXPECT_GT(dLast, 0.05) << "simulated time follows the wall clock";
    EXPECT_LT(dLast, 10.0);
}

TEST_F(SimTool, CheckNamesWhatFails)
{
    std::string sUnlinked = Network("unlinked.crv", {"module [y] = Gain(u) { y = 2 * u; }"});
    std::string sSyntax = Network("syntax.crv", {"module [y] = Broken() { y = ; }"});
    Outcome out = Sim("check " + sUnlinked);
    EXPECT_EQ(out.nExit, 1);
    EXPECT_NE(out.sErr.find("Gain: input 'u' is not connected"), std::string::npos) << out.sErr;
    out = Sim("check " + sSyntax);
    EXPECT_EQ(out.nExit, 1);
    EXPECT_NE(out.sErr.find(":1:29: Error: syntax error"), std::string::npos) << out.sErr;
    EXPECT_EQ(out.sErr.find("not connected"), std::string::npos) << out.sErr;
    for (const char* pExample : {"pid-loop.crv", "subsystem.crv", "branches.crv"}) {
        out = Sim("check " + Example(pExample));
        EXPECT_EQ(out.nExit, 0) << pExample << "\n" << out.sErr;
        EXPECT_EQ(out.sErr, "") << pExample;
    }
}

TEST_F(SimTool, InfoShowsTheTreeWithResolvedLinks)
{
    Outcome out = Sim("info " + Example("branches.crv"));
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_EQ(out.sOut.rfind("document: fixed-step, sleep 0 ms, load 75 %, length 2 s, step 0.001 s", 0), 0u);
    EXPECT_NE(out.sOut.find("  block 0: Function \"Ramp\" at 40,140 size 100x40\n    outputs: x\n"),
              std::string::npos)
        << out.sOut;
    EXPECT_NE(out.sOut.find("    start: link 0, output Ramp.x\n    end: input Double.x\n"), std::string::npos)
        << out.sOut;

    out = Sim("info " + Example("subsystem.crv"));
    EXPECT_NE(out.sOut.find("  block 1: Subsystem \"Filter\" at 220,60 size 100x40\n    inputs: u\n    outputs: y\n"
                            "    document: "),
              std::string::npos)
        << out.sOut;
    EXPECT_NE(out.sOut.find("        start: output Lag.y\n        end: input y.y\n"), std::string::npos) << out.sOut;
    EXPECT_NE(out.sOut.find("    start: output Filter.y\n    end: input Peak.x\n"), std::string::npos) << out.sOut;
}

TEST_F(SimTool, ProbesReachIntoSubsystems)
{
    Outcome out = Sim("run " + Example("subsystem.crv") + " --length 1 --probe Filter/Lag.y --probe Filter.y "
                      "--probe Filter/u.u --csv - --every 100000");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_EQ(out.sOut, "time,Filter/Lag.y,Filter.y,Filter/u.u\n0,0,0,0\n");
}

TEST_F(SimTool, ExamplesAreWhatTheGeneratorMakes)
{
    fs::path generator = fs::path(CORVANE_SIM).parent_path() / "make-examples";
    Outcome out = Run(generator.string(), m_dir.string());
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    for (const char* pExample : {"pid-loop.crv", "subsystem.crv", "branches.crv"})
        EXPECT_EQ(ReadAll(m_dir / pExample), ReadAll(Example(pExample))) << pExample << " is out of date";
}

}  // namespace
