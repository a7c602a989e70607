// Whole-process tests of corvane-sim on model files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "ProcessRunner.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

// The exit status of a normal exit, or -1 otherwise, with the text collected from stdout and
// stderr.
struct Outcome {
    int nExit;
    std::string sOut;
    std::string sErr;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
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
        // The shell parses sArgs, so quoting inside it (as for the odd probe name below) reaches
        // the tool intact. Stdin is /dev/null so the tool never waits for input.
        std::string sCommand = sProgram + " " + sArgs + " >" + (m_dir / "out").string() + " 2>" +
                               (m_dir / "err").string() + " </dev/null";
        int nStatus = std::system(sCommand.c_str());
        // WEXITSTATUS is only meaningful after a normal exit; a death by signal becomes -1.
        return Outcome{WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, ReadAll(m_dir / "out"), ReadAll(m_dir / "err")};
    }
    Outcome Sim(const std::string& sArgs) { return Run(CORVANE_SIM, sArgs); }

    // A network of function blocks with these scripts, side by side, unlinked.
    std::string Network(const std::string& sName, std::initializer_list<const char*> scripts,
                        double dLength = 0.01)
    {
        MessageLog quiet;
        CModelDoc doc;
        // The stored simulation length, 0.01 s unless a test asks for another.
        doc.m_dSimLength = dLength;
        int x = 0;
        for (const char* pScript : scripts) {
            // Each block lands 100 to the right of the previous one, starting at x = 100, so none
            // overlap. m_pBlockCurr is the block just added.
            doc.AddBlock(BLOCK_FUNCTION, x += 100, 0);
            doc.m_pBlockCurr->m_sScript = pScript;
        }
        std::string sPath = (m_dir / sName).string();
        // An empty sWhy means the save succeeded.
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        return sPath;
    }

    std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

    // The subsystem example, changed and saved under a new name.
    std::string Changed(const std::string& sName, const std::function<void(CModelDoc&)>& change)
    {
        MessageLog quiet;
        CModelDoc doc;
        // Every changed model starts from the shipped subsystem example, so tests can rely on its
        // block names Filter, Lag and Peak and on its links.
        EXPECT_EQ(doc.Load(Example("subsystem.crv").c_str()).sWhy, "");
        change(doc);
        std::string sPath = (m_dir / sName).string();
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        return sPath;
    }

    // A shell command line with stdout as it says; stderr is collected.
    Outcome Shell(const std::string& sCommand)
    {
        // Only stderr is redirected. The command itself decides where stdout goes: /dev/full, a
        // pipe or a file.
        std::string sLine = sCommand + " 2>" + (m_dir / "err").string() + " </dev/null";
        int nStatus = std::system(sLine.c_str());
        return Outcome{WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, "", ReadAll(m_dir / "err")};
    }

    fs::path m_dir;
};

// t copies TIME each cycle and n counts cycles from 1, so every row shows both the cycle and its
// time.
const char kClock[] = "module [t, n] = Clock() { t = TIME; n += 1; }";

void RemoveLink(CModelDoc& doc, int nIndex)
{
    // The document owns its links, so the link object is freed before its pointer leaves the list.
    auto it = std::next(doc.m_lLinkLst.begin(), nIndex);
    delete *it;
    doc.m_lLinkLst.erase(it);
}

CBlockUnit* BlockNamed(CModelDoc& doc, const std::string& sName)
{
    // Returns the first block in list order with that name, or null if there is none.
    for (CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_sName == sName) return pBlock;
    return nullptr;
}

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vLines;
    std::istringstream lines(sText);
    for (std::string sLine; std::getline(lines, sLine);) vLines.push_back(sLine);
    return vLines;
}

TEST_F(SimTool, RunWritesOneCsvRowPerCycle)
{
    std::string sNet = Network("clock.crv", {kClock});
    // --csv - sends the rows to stdout.
    Outcome out = Sim("run " + sNet + " --length 0.01 --step 0.001 --probe Clock.n --probe Clock.t --csv -");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    std::vector<std::string> vLines;
    std::istringstream lines(out.sOut);
    for (std::string sLine; std::getline(lines, sLine);) vLines.push_back(sLine);
    // A header and 13 rows. Cycles 1 and 2 both run at time 0, and each later cycle adds one 0.001
    // s step, up to 0.011 on cycle 13.
    ASSERT_EQ(vLines.size(), 14u) << out.sOut;
    EXPECT_EQ(vLines[0], "time,Clock.n,Clock.t");
    EXPECT_EQ(vLines[1], "0,1,0");
    EXPECT_EQ(vLines[2], "0,2,0");
    EXPECT_EQ(vLines[3], "0.001,3,0.001");
    EXPECT_EQ(vLines[12], "0.01,12,0.01") << "ten steps are the length, not beyond it";
    EXPECT_EQ(vLines[13], "0.011,13,0.011");

    fs::path csv = m_dir / "every.csv";
    out = Sim("run " + sNet + " --length 0.01 --probe Clock.n --csv " + csv.string() + " --every 5");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    // --every 5 keeps cycles 1, 6 and 11, at times 0, 0.004 and 0.009. The time is a sum of steps
    // printed in full, hence 0.009000000000000001.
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
    // Changing one byte of a good model at offset 6 gives a file the loader refuses as another
    // version, as the other-version case expects.
    sBytes[6] = 101;
    std::ofstream(sVersion, std::ios::binary) << sBytes;
    struct Case {
        const char* pName;
        std::string sArgs;
        int nExit;
        // Only a substring of stderr is checked. An empty one matches any output.
        std::string sErr;  // part of stderr
    };
    const Case kCases[] = {
        {"reaches its length", "run " + sClock, 0, ""},
        {"compile error", "run " + sSyntax, 1, ":1:29: Error: syntax error"},
        {"run-time error", "run " + sBad, 2,
         "corvane-sim: run failed: Bad:1:32: Error: Function 'nowhere' not implemented at simulated time 0 s.\n"},
        {"timeout", "run " + sEndless + " --timeout 0.3", 3, "corvane-sim: timed out: stopped after 0.3 s at simulated time 0 s\n"},
        {"missing file", "run " + (m_dir / "none.crv").string(), 4, "文件不存在"},
        {"other version", "run " + sVersion, 4, "无法打开 '" + sVersion + "': File version not match !\n"},
        {"unknown probe", "run " + sClock + " --probe Clock.nothing", 64, "Clock.nothing"},
        {"unknown block in probe", "run " + sClock + " --probe Missing/Clock.t", 64, "Missing/Clock.t"},
        {"zero step", "run " + sClock + " --step 0", 64, "bad step '0': give a finite number of seconds above zero"},
        {"unknown option", "run " + sClock + " --fast 1", 64, "--fast"},
        {"option without value", "run " + sClock + " --length", 64, "--length"},
        {"negative timeout", "run " + sClock + " --timeout -1", 64, "bad timeout '-1'"},
        {"timeout not a number", "run " + sClock + " --timeout nan", 64, "bad timeout 'nan'"},
        {"csv in a missing folder", "run " + sClock + " --csv " + (m_dir / "none" / "x.csv").string(), 5,
         "x.csv': No such file or directory"},
    };
    for (const Case& c : kCases) {
        Outcome out = Sim(c.sArgs);
        EXPECT_EQ(out.nExit, c.nExit) << c.pName << "\n" << out.sErr;
        // Each case checks both the status and that its text appears somewhere in stderr.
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
    // Two runs that never succeed: one fails at run time and one is stopped by its timeout.
    for (const std::string& sArgs : {"run " + sBad, "run " + sEndless + " --timeout 0.2"}) {
        // Existing content, to show a failed run leaves the named file exactly as it was.
        std::ofstream(csv) << "old\n";
        Outcome out = Sim(sArgs + " --probe Clock.n --csv " + csv.string());
        EXPECT_NE(out.nExit, 0) << sArgs;
        EXPECT_EQ(ReadAll(csv), "old\n") << sArgs;
        std::vector<std::string> vRows;
        // Any name beginning with rows.csv other than the file itself would be a leftover of the
        // failed run.
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
            std::string sName = entry.path().filename().string();
            if (sName.rfind("rows.csv", 0) == 0) vRows.push_back(sName);
        }
        EXPECT_EQ(vRows, std::vector<std::string>{"rows.csv"}) << sArgs;
    }
    Outcome out = Sim("run " + Network("clock.crv", {kClock}) + " --probe Clock.n --csv " + csv.string());
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    // A run that succeeds replaces the old content, and the new file starts with the header and
    // the first row.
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
    // truncate makes a file of 64 MiB plus one byte, one byte over the read limit, without writing
    // its contents.
    ASSERT_EQ(truncate(large.c_str(), (off_t{64} << 20) + 1), 0);
    fs::path locked = m_dir / "locked";
    std::ofstream(locked) << kClock;
    // With no permissions at all the file exists but cannot be read, except by root.
    fs::permissions(locked, fs::perms::none);
    struct Case {
        const char* pName;
        std::string sPath;
        std::string sErr;  // after "corvane-sim: "
        // False only for the permission case, which root reads regardless, so that case is skipped
        // when running as root.
        bool bStopsRoot;   // root reads it anyway
    };
    const Case kCases[] = {
        {"folder", m_dir.string(), "无法打开 '" + m_dir.string() + "': 不是普通文件", true},
        {"endless device", "/dev/zero", "无法打开 '/dev/zero': 不是普通文件", true},
        {"FIFO without a writer", fifo.string(), "无法打开 '" + fifo.string() + "': 不是普通文件", true},
        {"over the limit", large.string(), "无法打开 '" + large.string() + "': 大于 64 MiB", true},
        {"missing", (m_dir / "none").string(), "无法打开 '" + (m_dir / "none").string() + "': 文件不存在", true},
        {"read fails midway", "/proc/self/mem", "无法打开 '/proc/self/mem': Input/output error", true},
        {"unreadable", locked.string(), "无法打开 '" + locked.string() + "': 没有读取权限", false},
    };
    for (const Case& c : kCases) {
        if (!c.bStopsRoot && geteuid() == 0) continue;
        // The four commands that read a file share one reader, and each must refuse with the same
        // line and status 4.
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
    // A file of exactly 64 MiB passes the size check and fails later, on its format. The two
    // stderr lines show how far the reading got.
    ASSERT_EQ(truncate(limit.c_str(), off_t{64} << 20), 0);
    Outcome out = Sim("check " + limit.string());
    EXPECT_EQ(out.nExit, 4);
    EXPECT_EQ(out.sErr, "corvane-sim: 无法打开 '" + limit.string() + "': Wrong file format\ncorvane-sim: '" +
                            limit.string() + "': the file does not begin with the signature of a model file\n");
}

// Without a run (script without --cycles) or before it (run), only a timeout
// counted from the start of the process, reading and compiling included,
// ends it early. No compile of twenty thousand functions ends within a
// millisecond.
TEST_F(SimTool, TimeoutCoversReadingAndCompiling)
{
    std::string sScript = "module [y] = M() { y = 1; }\n";
    // Twenty thousand functions make compiling last well past the 0.001 s timeout.
    for (int i = 0; i < 20000; i++) sScript += "function r = f" + std::to_string(i) + "(x) { r = x + 1; }\n";
    fs::path script = m_dir / "slow.txt";
    std::ofstream(script) << sScript;
    // The same script is tried as a script file and as the only block of a model, so both the
    // script and run paths are covered.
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
    // The first line is the CSV header, which stod could not read.
    std::getline(lines, sLine);
    double dLast = -1;
    int nRows = 0;
    while (std::getline(lines, sLine)) {
        // stod reads the time up to the first comma and ignores the rest of the row.
        double dTime = std::stod(sLine);
        EXPECT_GE(dTime, dLast);
        dLast = dTime;
        nRows++;
    }
    EXPECT_GT(nRows, 1);
    // Within a 0.2 s real-time run, simulated time passing 0.05 shows it follows the wall clock
    // and does not stay at 0.
    EXPECT_GT(dLast, 0.05) << "simulated time follows the wall clock";
    EXPECT_LT(dLast, 10.0);
}

TEST_F(SimTool, CheckNamesWhatFails)
{
    std::string sUnlinked = Network("unlinked.crv", {"module [y] = Gain(u) { y = 2 * u; }"});
    std::string sSyntax = Network("syntax.crv", {"module [y] = Broken() { y = ; }"});
    Outcome out = Sim("check " + sUnlinked);
    EXPECT_EQ(out.nExit, 1);
    // Gain's input u has no link, so the check fails with status 1 and names the block and the
    // input.
    EXPECT_NE(out.sErr.find("Gain: input 'u' is not connected"), std::string::npos) << out.sErr;
    out = Sim("check " + sSyntax);
    EXPECT_EQ(out.nExit, 1);
    EXPECT_NE(out.sErr.find(":1:29: Error: syntax error"), std::string::npos) << out.sErr;
    // With a syntax error only the compile error is reported, and the connection check does not
    // run.
    EXPECT_EQ(out.sErr.find("not connected"), std::string::npos) << out.sErr;
    // The root's links replaced by one from Peak's input down to nothing.
    Point ptLoose;
    std::string sLoose = Changed("loose.crv", [&ptLoose](CModelDoc& doc) {
        // Prepare runs before the input's port coordinates are read below.
        doc.Prepare();
        // Every root link is freed and removed, so the only link left is the loose one added
        // below.
        for (CLinkUnit* pLink : doc.m_lLinkLst) delete pLink;
        doc.m_lLinkLst.clear();
        for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
            if (pBlock->m_sName != "Peak") continue;
            const CVariable* pIn = pBlock->m_vInput.front();
            // The loose end lies 100 below the port of Peak's first input, where no output sits.
            ptLoose = {pIn->m_nPortX, pIn->m_nPortY + 100};
            doc.AddLink(pIn->m_nPortX, pIn->m_nPortY);
            doc.AddCurrLinkPoint(ptLoose.x, ptLoose.y);
        }
    });
    out = Sim("check " + sLoose);
    EXPECT_EQ(out.nExit, 1);
    // The fault names the link by the input it reaches and gives the coordinates of its free end.
    const std::string sFault = "link to Peak.x: its end at (" + std::to_string(ptLoose.x) + ", " +
                               std::to_string(ptLoose.y) + ") is on no output\n";
    EXPECT_NE(out.sErr.find(sFault), std::string::npos) << out.sErr;
    // The shipped examples must pass with status 0 and print nothing to stderr.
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
    // rfind(text, 0) == 0 is the starts-with test used throughout this file.
    EXPECT_EQ(out.sOut.rfind("document: fixed-step, sleep 0 ms, load 75 %, length 2 s, step 0.001 s", 0), 0u);
    EXPECT_NE(out.sOut.find("  block 0: Function \"Ramp\" at 40,140 size 100x40\n    outputs: x\n"),
              std::string::npos)
        << out.sOut;
    EXPECT_NE(out.sOut.find("    start: link 0, output Ramp.x\n    end: input Double.x\n"), std::string::npos)
        << out.sOut;

    out = Sim("info " + Example("subsystem.crv"));
    // A subsystem block is followed by its own document, indented one level deeper.
    EXPECT_NE(out.sOut.find("  block 1: Subsystem \"Filter\" at 220,60 size 100x40\n    inputs: u\n    outputs: y\n"
                            "    document: "),
              std::string::npos)
        << out.sOut;
    // Links inside the subsystem are indented twice as deep as those of the root.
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
    // make-examples is expected beside corvane-sim in the build tree.
    fs::path generator = fs::path(CORVANE_SIM).parent_path() / "make-examples";
    Outcome out = Run(generator.string(), m_dir.string());
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    for (const char* pExample : {"pid-loop.crv", "subsystem.crv", "branches.crv"})
        EXPECT_EQ(ReadAll(m_dir / pExample), ReadAll(Example(pExample))) << pExample << " is out of date";
}

// Each number is checked before a run computes with it; the largest ones
// last as long as the clock can, never no time at all.
TEST_F(SimTool, NumbersMustBeFiniteAndAboveZero)
{
    std::string sClock = Network("clock.crv", {kClock});
    struct Case {
        std::string sArgs;
        std::string sErr;
    };
    // Each value is refused with status 64 and a line naming the option's kind and the value as
    // written.
    const Case kRefused[] = {
        {"--step nan", "bad step 'nan'"},           {"--step -0.001", "bad step '-0.001'"},
        {"--length nan", "bad length 'nan'"},       {"--length inf", "bad length 'inf'"},
        {"--length 0", "bad length '0'"},           {"--timeout inf", "bad timeout 'inf'"},
        {"--timeout 0", "bad timeout '0'"},         {"--realtime nan", "bad duration 'nan'"},
        {"--realtime -1", "bad duration '-1'"},     {"--every 0", "bad count '0'"},
    };
    for (const Case& c : kRefused) {
        Outcome out = Sim("run " + sClock + " " + c.sArgs);
        EXPECT_EQ(out.nExit, 64) << c.sArgs;
        EXPECT_NE(out.sErr.find(c.sErr), std::string::npos) << c.sArgs << "\n" << out.sErr;
    }
    // The script command refuses a bad step or timeout in the same way.
    for (const char* pArgs : {"--step nan", "--step 0", "--timeout nan"})
        EXPECT_EQ(Sim(std::string("script ") + Example("Controller.txt") + " --cycles 1 " + pArgs).nExit, 64) << pArgs;

    // A huge timeout is accepted, and the short clock run still ends normally.
    Outcome out = Sim("run " + sClock + " --timeout 1e10");
    EXPECT_EQ(out.nExit, 0) << out.sErr;
    // A real-time run of 1e10 s is still going when a short timeout ends it.
    out = Sim("run " + sClock + " --realtime 1e10 --timeout 0.5 --probe Clock.t --every 1000000000");
    EXPECT_EQ(out.nExit, 3) << out.sErr;
    EXPECT_EQ(out.sErr.rfind("corvane-sim: timed out: stopped after 0.5 s at simulated time ", 0), 0u) << out.sErr;
}

// Zero loads (the parameter dialog keeps what it refused) but cannot run
// fixed-step; the option that overrides it is named. Worse values are
// refused by the loader, which names them.
TEST_F(SimTool, StoredStepAndLengthMustBeUsable)
{
    // A step time of 0 is saved as is.
    std::string sNoStep = Changed("nostep.crv", [](CModelDoc& doc) { doc.m_dStepTime = 0; });
    Outcome out = Sim("run " + sNoStep);
    EXPECT_EQ(out.nExit, 64);
    // Status 64, and the line names the stored value and the option that replaces it.
    EXPECT_EQ(out.sErr, "corvane-sim run: the model's step time 0 s cannot run fixed-step; give one with --step\n");
    EXPECT_EQ(Sim("run " + sNoStep + " --step 0.01").nExit, 0);
    // A real-time run needs no stored step.
    EXPECT_EQ(Sim("run " + sNoStep + " --realtime 0.05").nExit, 0);
    out = Sim("run " + Changed("nolength.crv", [](CModelDoc& doc) { doc.m_dSimLength = 0; }));
    EXPECT_EQ(out.nExit, 64);
    EXPECT_NE(out.sErr.find("simulation length 0 s cannot run fixed-step; give one with --length"), std::string::npos)
        << out.sErr;

    // A NaN length is refused by the loader with status 4, so --length cannot rescue it.
    std::string sNan = Changed("nan.crv", [](CModelDoc& doc) { doc.m_dSimLength = std::nan(""); });
    out = Sim("run " + sNan + " --length 1");
    EXPECT_EQ(out.nExit, 4);
    EXPECT_EQ(out.sErr, "corvane-sim: 无法打开 '" + sNan + "': 文件中的仿真时长无效\ncorvane-sim: '" +
                            sNan + "': the stored simulation length is nan at byte 30; it must be a finite number of "
                                   "seconds, zero or more\n");
}

// A run of more than 10^12 fixed steps would never end and would fill the
// disk with its rows: the check refuses it, naming both values, whether they
// come from the file or the command line. Real-time runs take no length.
TEST_F(SimTool, CheckRefusesAFixedStepRunThatWouldNeverEnd)
{
    std::string sTiny = Changed("tiny.crv", [](CModelDoc& doc) {
        // This is the mode TooManyCycles judges; with mode 0 it answers false, as the end of the
        // test shows.
        doc.m_nSimMode = 1;
        doc.m_dStepTime = 1e-20;
        doc.m_dSimLength = 1;
    });
    // 1 s / 1e-20 s is 1e20 cycles, far beyond 10^12.
    const std::string sRefusal = "simulation length 1 s over step time 1e-20 s is more than 10^12 cycles\n";
    // check, run and run --native all refuse with status 1 and exactly this line.
    for (const std::string& sCommand : {"check " + sTiny, "run " + sTiny, "run " + sTiny + " --native"}) {
        Outcome out = Sim(sCommand);
        EXPECT_EQ(out.nExit, 1) << sCommand;
        EXPECT_EQ(out.sErr, sRefusal) << sCommand;
    }
    // 1000.5 / 1e-9 is 1.0005e12 cycles. The step is printed as 1e-09.
    Outcome out = Sim("run " + Network("clock.crv", {kClock}) + " --length 1000.5 --step 1e-9");
    EXPECT_EQ(out.nExit, 1);
    EXPECT_EQ(out.sErr, "simulation length 1000.5 s over step time 1e-09 s is more than 10^12 cycles\n");

    // A real-time run takes no length, so the tiny stored step does not stop it.
    EXPECT_EQ(Sim("run " + sTiny + " --realtime 0.05").nExit, 0);
    MessageLog quiet;
    CModelDoc doc;
    doc.m_nSimMode = 1;
    for (const double dStep : {1e-12, 0.0}) {
        doc.m_dStepTime = dStep;
        doc.m_dSimLength = 1;
        // 1 / 1e-12 is exactly 10^12, which is not more than the limit. A zero step never advances
        // time, so it is not refused here.
        EXPECT_FALSE(doc.TooManyCycles()) << dStep;  // 10^12 exactly; zero steps stay at time 0
    }
    // A length just over 1 s puts the count just over 10^12.
    doc.m_dSimLength = 1.0000000001;
    doc.m_dStepTime = 1e-12;
    EXPECT_TRUE(doc.TooManyCycles());
    doc.m_nSimMode = 0;
    EXPECT_FALSE(doc.TooManyCycles());
}

TEST_F(SimTool, LoadRefusalsSayWhyOnASecondLine)
{
    std::string sGood = ReadAll(Example("subsystem.crv"));
    auto Write = [this](const char* pName, const std::string& sBytes) {
        std::string sPath = (m_dir / pName).string();
        std::ofstream(sPath, std::ios::binary) << sBytes;
        return sPath;
    };
    // Subsystems 102 deep: Filter and 101 more.
    std::string sDeep = Changed("deep.crv", [](CModelDoc& doc) {
        CModelDoc* pDoc = &doc;
        for (int i = 0; i < 101; i++) {
            pDoc->AddBlock(BLOCK_SUBSYSTEM, 0, 300);
            // Each new subsystem goes inside the previous one's document, so the chain nests.
            pDoc = pDoc->m_pBlockCurr->m_pSubDoc;
        }
    });
    // 1 << 30 is 1073741824, the first block's x, which the loader refuses as out of range.
    std::string sFar = Changed("far.crv", [](CModelDoc& doc) { doc.m_lBlockLst.front()->m_rcBlock.x = 1 << 30; });
    struct Case {
        std::string sPath;
        std::string sError;
        std::string sWhy;
    };
    // Each file is refused with status 4 and exactly two stderr lines: the loader's error, then
    // the reason.
    const Case kCases[] = {
        {Write("cut.crv", sGood.substr(0, 300)), "文件意外结束",
         "the file ends at byte 300 inside a record: it is damaged or cut short"},
        {Write("empty.crv", ""), "Wrong file format", "the file is empty"},
        {Write("text.crv", "hello, world\n"), "Wrong file format",
         "the file does not begin with the signature of a model file"},
        {sDeep, "文件中的子系统嵌套过深", "subsystems nest deeper than the limit of 100 levels at byte "},
        {sFar, "文件中的坐标超出范围", "a coordinate lies beyond +-2^30 (1073741824) in the record ending"},
    };
    for (const Case& c : kCases) {
        Outcome out = Sim("check " + c.sPath);
        EXPECT_EQ(out.nExit, 4) << c.sPath;
        std::vector<std::string> vLines = Lines(out.sErr);
        // Exactly two lines, so a missing reason or extra output fails the test.
        ASSERT_EQ(vLines.size(), 2u) << out.sErr;
        EXPECT_EQ(vLines[0], "corvane-sim: 无法打开 '" + c.sPath + "': " + c.sError);
        // Only the start of the reason is fixed, because the byte offset after it differs between
        // files.
        EXPECT_EQ(vLines[1].rfind("corvane-sim: '" + c.sPath + "': " + c.sWhy, 0), 0u) << vLines[1];
    }
}

// A name nothing provides is a warning: the check passes, and a fault
// the check refuses for is still named for the block that warned.
TEST_F(SimTool, CheckWarnsAboutUndeclaredNamesAndStillNamesFaults)
{
    // Columns point at the name's last letter: gain ends at column 34 in the first script and 41
    // in the second.
    const std::string sWarning = "Filter/Lag:1:41: Warning: Variable 'gain' is not declared; the run stops with an "
                                 "error if it gets here.\n";
    std::string sWarned = Changed("warned.crv", [](CModelDoc& doc) {
        BlockNamed(*BlockNamed(doc, "Filter")->m_pSubDoc, "Lag")->m_sScript = "module [y] = Lag(u) { y = u * gain; }";
    });
    Outcome out = Sim("check " + sWarned);
    // An undeclared name only warns, so the check passes with status 0.
    EXPECT_EQ(out.nExit, 0);
    EXPECT_EQ(out.sErr, "Filter/Lag:1:34: Warning: Variable 'gain' is not declared; the run stops with an error if it "
                        "gets here.\n");
    std::string sOpen = Changed("warned-open.crv", [](CModelDoc& doc) {
        CModelDoc& inner = *BlockNamed(doc, "Filter")->m_pSubDoc;
        BlockNamed(inner, "Lag")->m_sScript = "module [y] = Lag(u, v) { y = u + v * gain; }";
    });
    out = Sim("check " + sOpen);
    EXPECT_EQ(out.nExit, 1);
    // The warning comes first, then the unconnected v, and the status is 1.
    EXPECT_EQ(out.sErr, sWarning + "Filter/Lag: input 'v' is not connected\n");
}

// The check names every fault it refuses for, each with its path, however
// deep: here the subsystem's own input and two inputs inside it.
TEST_F(SimTool, CheckNamesEveryUnconnectedInputByPath)
{
    std::string sNet = Changed("open.crv", [](CModelDoc& doc) {
        RemoveLink(doc, 0);  // Wave.s to Filter.u
        CModelDoc& inner = *BlockNamed(doc, "Filter")->m_pSubDoc;
        RemoveLink(inner, 0);  // u to Lag.u
        // Lag gains a second input v with no link.
        BlockNamed(inner, "Lag")->m_sScript = "module [y] = Lag(u, v) { y = u + v; }";
    });
    for (const char* pCommand : {"check", "run"}) {
        Outcome out = Sim(std::string(pCommand) + " " + sNet);
        EXPECT_EQ(out.nExit, 1) << pCommand;
        // The faults inside the subsystem are named before the subsystem's own input, each with
        // its full path.
        EXPECT_EQ(out.sErr, "Filter/Lag: input 'u' is not connected\n"
                            "Filter/Lag: input 'v' is not connected\n"
                            "Filter: input 'u' is not connected\n")
            << pCommand;
    }
    std::string sSyntax = Changed("syntax.crv", [](CModelDoc& doc) {
        BlockNamed(*BlockNamed(doc, "Filter")->m_pSubDoc, "Lag")->m_sScript = "module [y] = Lag(u) { y = ; }";
    });
    Outcome out = Sim("check " + sSyntax);
    EXPECT_EQ(out.nExit, 1);
    // A syntax error inside the subsystem is named by its path and its column, 27, the semicolon.
    EXPECT_EQ(out.sErr.rfind("Filter/Lag:1:27: Error: syntax error", 0), 0u) << out.sErr;
}

// The failing cycle's row is kept, whatever --every says, with the values as
// the failure left them; stderr names the block by its path, the place in
// its script and the time, after the compile's warning about the name.
TEST_F(SimTool, RunFailureKeepsTheRowAndNamesThePath)
{
    std::string sNet = Changed("fails.crv", [](CModelDoc& doc) {
        BlockNamed(*BlockNamed(doc, "Filter")->m_pSubDoc, "Lag")->m_sScript =
            "module [y] = Lag(u) { n += 1; y = n; if (n > 3) y = nowhere(); }\nvar n;";
    });
    Outcome out = Sim("run " + sNet + " --probe Filter/Lag.y --probe Filter/Lag.n --every 3");
    EXPECT_EQ(out.nExit, 2);
    // Rows for cycle 1 at time 0 and cycle 4 at time 0.002. The failing call leaves y at the n
    // just assigned, 4.
    EXPECT_EQ(out.sOut, "time,Filter/Lag.y,Filter/Lag.n\n0,1,1\n0.002,4,4\n");
    EXPECT_EQ(out.sErr, "Filter/Lag:1:59: Warning: Function 'nowhere' is not defined; the run stops with an error if "
                        "it gets here.\n"
                        "corvane-sim: run failed: Filter/Lag:1:59: Error: Function 'nowhere' not implemented at "
                        "simulated time 0.002 s.\n");
}

TEST_F(SimTool, OutputFailuresAreSaidOrQuietForAClosedPipe)
{
    // A length of 1000 s keeps the run going long enough for each output failure to happen.
    std::string sClock = Network("clock.crv", {kClock}, 1000);
    std::string sRun = std::string(CORVANE_SIM) + " run " + sClock + " --probe Clock.t --timeout 60";
    // Every write to /dev/full fails with ENOSPC. The run exits 5 and names stdout.
    Outcome out = Shell(sRun + " >/dev/full");
    EXPECT_EQ(out.nExit, 5);
    EXPECT_EQ(out.sErr, "corvane-sim run: cannot write 'stdout': No space left on device\n");

    // A file that may not grow past 512 bytes.
    fs::path csv = m_dir / "big.csv";
    // Ignoring SIGXFSZ makes a write past the ulimit fail with EFBIG rather than kill the process.
    out = Shell("trap '' XFSZ; ulimit -f 1; " + sRun + " --csv " + csv.string());
    EXPECT_EQ(out.nExit, 5);
    EXPECT_EQ(out.sErr, "corvane-sim run: cannot write '" + csv.string() + "': File too large\n");
    // After a failed write no CSV file is left under the name.
    EXPECT_FALSE(fs::exists(csv));

    // A million seconds of cycles: only a run that stops at the closed pipe
    // ends before the timeout.
    out = Shell("bash -c '" + sRun + " | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}'");
    EXPECT_EQ(out.nExit, 141);
    EXPECT_EQ(out.sErr, "");

    // A pipe named as the file is written, not replaced.
    fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // cat drains the FIFO in the background while the tool writes into it, and wait reaps cat
    // before the result is read.
    out = Shell("cat " + fifo.string() + " >" + (m_dir / "got").string() + " & " + CORVANE_SIM + " run " +
                Network("short.crv", {kClock}) + " --probe Clock.n --every 6 --csv " + fifo.string() + "; wait");
    EXPECT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_TRUE(fs::is_fifo(fifo));
    // --every 6 keeps cycles 1, 7 and 13, at times 0, 0.005 and 0.011, and the FIFO is still a
    // FIFO afterwards.
    EXPECT_EQ(ReadAll(m_dir / "got"), "time,Clock.n\n0,1\n0.005,7\n0.011,13\n");
}

TEST_F(SimTool, HelpListsCommandsOptionsAndExitStatuses)
{
    // Five ways of asking for help, each on stdout with status 0 and an empty stderr.
    for (const char* pArgs : {"--help", "-h", "help", "run --help", "script --help"}) {
        Outcome out = Sim(pArgs);
        EXPECT_EQ(out.nExit, 0) << pArgs;
        EXPECT_EQ(out.sErr, "") << pArgs;
        for (const char* pText : {"script FILE", "info MODEL.crv", "check MODEL.crv", "run MODEL.crv", "--cycles N",
                                  "--set NAME=VALUE", "--set PATH=VALUE", "--print NAME", "--length S", "--step S", "--realtime S",
                                  "--probe PATH", "--csv FILE|-", "--every N", "--timeout S", "--quiet",
                                  "Stage#3.y", "Controller/PID.u", "unless --realtime", "  0    success",
                                  "  1    compile", "  2    run-time", "  3    timed out", "  4    the input",
                                  "  5    the output", "  64   wrong command line", "  141  "})
            EXPECT_NE(out.sOut.find(pText), std::string::npos) << pArgs << ": " << pText;
    }
    // No arguments at all is a usage error, status 64, with the usage on stderr.
    Outcome out = Sim("");
    EXPECT_EQ(out.nExit, 64);
    EXPECT_EQ(out.sOut, "");
    EXPECT_NE(out.sErr.find("usage: corvane-sim"), std::string::npos);
}

TEST_F(SimTool, ProbesNameOneBlockAndQuoteTheHeader)
{
    fs::path generator = fs::path(CORVANE_SIM).parent_path() / "make-examples";
    fs::path chain = m_dir / "chain.crv";
    // --chain 12 makes a model of 12 blocks all named Stage.
    ASSERT_EQ(Run(generator.string(), "--chain 12 " + chain.string()).nExit, 0);
    Outcome out = Sim("run " + chain.string() + " --probe Stage.y");
    EXPECT_EQ(out.nExit, 64);
    std::vector<std::string> vLines = Lines(out.sErr);
    // A header, ten listed blocks, then one line counting the other two.
    ASSERT_EQ(vLines.size(), 12u) << out.sErr;
    EXPECT_EQ(vLines[0], "corvane-sim run: no such probe 'Stage.y': 12 blocks are named 'Stage'; write Stage#N for "
                         "the N-th of them in the block list:");
    EXPECT_EQ(vLines[1].rfind("  Stage#1 at ", 0), 0u);
    EXPECT_EQ(vLines[10].rfind("  Stage#10 at ", 0), 0u);
    EXPECT_EQ(vLines[11], "  ... and 2 more");

    // Without --csv the rows go to stdout; N counts in list order.
    std::string sSame = Network("same.crv", {"module [y] = Same() { y = 1; }", "module [y] = Same() { y = 2; }",
                                             "module [y] = Same() { y = 3; }"});
    // Same#N counts from 1 in block-list order, and the probes keep the order given.
    out = Sim("run " + sSame + " --every 100000 --probe Same#3.y --probe Same#1.y");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    EXPECT_EQ(out.sOut, "time,Same#3.y,Same#1.y\n0,3,1\n");
    // An index that is out of range, zero or not a number is refused, and so is an ambiguous bare
    // name.
    for (const char* pProbe : {"Same#4.y", "Same#0.y", "Same#x.y", "Same.y"})
        EXPECT_EQ(Sim("run " + sSame + " --probe " + pProbe).nExit, 64) << pProbe;

    // A block name with a comma and quotes, to test CSV quoting of the header.
    std::string sOdd = Changed("odd.crv", [](CModelDoc& doc) { BlockNamed(doc, "Filter")->m_sName = "a,\"b\""; });
    // The shell's single quotes pass the quotes and the comma through unchanged.
    out = Sim("run " + sOdd + " --length 0.1 --every 1000 --probe 'a,\"b\"/Lag.y'");
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    // The header field is wrapped in quotes and each inner quote is doubled.
    EXPECT_EQ(out.sOut.substr(0, out.sOut.find('\n')), "time,\"a,\"\"b\"\"/Lag.y\"");
}

// The C holds each name once, however deep it lies: 100 subsystems nested
// in each other, each with an 8 KiB name, make a file about the model's size
// (full paths in names and comments once made it 500 MB).
TEST_F(SimTool, GeneratedCGrowsWithTheModelNotWithItsPaths)
{
    fs::path generator = fs::path(CORVANE_SIM).parent_path() / "make-examples";
    fs::path model = m_dir / "nested.crv";
    // 100 nested subsystems, each with a name of 8192 bytes.
    ASSERT_EQ(Run(generator.string(), "--nested 100 8192 " + model.string()).nExit, 0);
    Outcome out = Sim("generate " + model.string());
    ASSERT_EQ(out.nExit, 0) << out.sErr;
    // The generated C must stay under twice the model's size.
    EXPECT_LT(out.sOut.size(), 2 * fs::file_size(model));
}

// What the tool writes to a terminal on stderr, stdout going nowhere.
std::string StderrOnTerminal(const std::string& sArgs, int& nExit)
{
    int fdTerminal = -1;
    // forkpty gives the child a new terminal as stdin, stdout and stderr, and returns the parent's
    // end in fdTerminal.
    pid_t pid = forkpty(&fdTerminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // exec makes the tool replace the shell, so the status waited for is the tool's own.
        // Stdout goes to /dev/null and only stderr reaches the terminal.
        std::string sCommand = std::string("exec ") + CORVANE_SIM + " " + sArgs + " >/dev/null";
        execl("/bin/sh", "sh", "-c", sCommand.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails.
        _exit(127);
    }
    std::string sText;
    char buffer[256];
    // The read fails once the child closed the terminal.
    for (ssize_t n; (n = read(fdTerminal, buffer, sizeof buffer)) > 0;) sText.append(buffer, static_cast<size_t>(n));
    int nStatus = 0;
    // The child is reaped before its status is decoded.
    waitpid(pid, &nStatus, 0);
    close(fdTerminal);
    nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return sText;
}

// A run of more than a second shows how far it came, then clears the line.
TEST_F(SimTool, ProgressLineOnATerminalUnlessQuiet)
{
    // 1.6 s is more than a second, so a progress line appears.
    std::string sArgs = "run " + Network("clock.crv", {kClock}) + " --realtime 1.6";
    int nExit = -1;
    std::string sShown = StderrOnTerminal(sArgs, nExit);
    EXPECT_EQ(nExit, 0);
    size_t nLast = sShown.rfind(" cycles/s");
    ASSERT_NE(nLast, std::string::npos) << sShown;
    // The output starts with a carriage return, so each update overwrites the line before it.
    EXPECT_EQ(sShown.rfind("\rsimulated ", 0), 0u) << sShown;
    EXPECT_NE(sShown.find(" s of 1.6 s, "), std::string::npos) << sShown;
    // 9 is the length of " cycles/s", so sEnd is whatever follows the last update.
    std::string sEnd = sShown.substr(nLast + 9);
    // Only carriage returns and spaces follow the last update. The line is cleared by overwriting
    // it with at least 20 spaces.
    EXPECT_EQ(sEnd.find_first_not_of("\r "), std::string::npos) << "not cleared: " << sShown;
    EXPECT_GE(std::count(sEnd.begin(), sEnd.end(), ' '), 20);

    // --quiet prints nothing to the terminal, and the run still succeeds.
    EXPECT_EQ(StderrOnTerminal(sArgs + " --quiet", nExit), "");
    EXPECT_EQ(nExit, 0);
}

}  // namespace

