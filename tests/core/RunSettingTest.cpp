// corvane-sim run --set PATH=VALUE as a whole process: a block global starts
// at the value, once, with the engine and with --native alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "native/NativeLibrary.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

// Acc counts on from its global x; Fixed assigns its global s every cycle;
// the subsystem Sub holds a copy of Acc.
const char kAcc[] = "var x; module [y] = Acc() { x += 1; y = x; }";
// Fixed overwrites s on every cycle before copying it to z, so a starting value for s never shows
// in its probe.
const char kFixed[] = "var s; module [z] = Fixed() { s = 7; z = s; }";

// Each test saves a three-block network in a per-process temporary folder and runs corvane-sim on
// it as a child process.
class RunSetting : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test binaries that run at the same time apart.
        m_dir = fs::temp_directory_path() / ("corvane-run-setting-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_sModel = (m_dir / "net.crv").string();
        SaveNetwork();
    }
    // remove_all takes the folder with the model and any cache written under it.
    void TearDown() override { fs::remove_all(m_dir); }

    void SaveNetwork()
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = 0.002;
        doc.AddBlock(BLOCK_FUNCTION, 100, 0);
        doc.m_pBlockCurr->m_sScript = kAcc;
        doc.AddBlock(BLOCK_FUNCTION, 300, 0);
        doc.m_pBlockCurr->m_sScript = kFixed;
        doc.AddBlock(BLOCK_SUBSYSTEM, 500, 0);
        // The subsystem's own document holds the inner Acc, probed as Sub/Acc.y.
        CBlockUnit* pSub = doc.m_pBlockCurr;
        pSub->m_sName = "Sub";
        pSub->m_pSubDoc->AddBlock(BLOCK_FUNCTION, 100, 0);
        pSub->m_pSubDoc->m_pBlockCurr->m_sScript = kAcc;
        // An empty sWhy means the save succeeded; the ASSERT stops SetUp otherwise.
        ASSERT_EQ(doc.Save(m_sModel.c_str()).sWhy, "");
    }

    ProcessResult Run(std::vector<std::string> vArgs)
    {
        // The fixed arguments go first, so every run probes the same three columns and the test's
        // own arguments, such as --set, follow them.
        vArgs.insert(vArgs.begin(), {"run", m_sModel, "--quiet", "--probe", "Acc.y", "--probe", "Fixed.s",
                                     "--probe", "Sub/Acc.y"});
        return RunProcess(CORVANE_SIM, vArgs);
    }

    fs::path m_dir;
    std::string m_sModel;
};

// A set global starts the count; the script's own assignment wins.
TEST_F(RunSetting, StartsAGlobalOnceAndTheScriptKeepsItsWord)
{
    ProcessResult plain = Run({});
    ASSERT_EQ(plain.nStatus, 0) << plain.sErr;
    // x starts at 0 and is incremented before y copies it, so Acc.y reads 1 to 5 over the five
    // rows.
    EXPECT_EQ(plain.sOut, "time,Acc.y,Fixed.s,Sub/Acc.y\n0,1,7,1\n0,2,7,2\n0.001,3,7,3\n0.002,4,7,4\n0.003,5,7,5\n");

    ProcessResult set = Run({"--set", "Acc.x=10", "--set", "Fixed.s=-3", "--set", "Sub/Acc.x=0.5"});
    ASSERT_EQ(set.nStatus, 0) << set.sErr;
    // 10 starts Acc at 11 and 0.5 starts Sub at 1.5; Fixed.s still reads 7 because the script
    // assigns 7 on every cycle.
    EXPECT_EQ(set.sOut,
              "time,Acc.y,Fixed.s,Sub/Acc.y\n0,11,7,1.5\n0,12,7,2.5\n0.001,13,7,3.5\n0.002,14,7,4.5\n0.003,15,7,5.5\n");

    ProcessResult last = Run({"--set", "Acc.x=10", "--set", "Acc.x=20"});
    ASSERT_EQ(last.nStatus, 0) << last.sErr;
    // The header is 29 characters, with its newline at index 28. Searching from 30 finds the end
    // of the first data row, so the substring holds the header and that row, where 20 gives 21.
    EXPECT_EQ(last.sOut.substr(0, last.sOut.find('\n', 30)), "time,Acc.y,Fixed.s,Sub/Acc.y\n0,21,7,1")
        << "the last setting of a path wins";
}

// Each refused setting must exit with 64, give exactly this stderr text and print no row.
TEST_F(RunSetting, RefusesWhatIsNoGlobalOrNoFiniteNumber)
{
    struct Case {
        const char* pSetting;
        const char* pErr;
    };
    const Case kCases[] = {
        {"Acc.y=1", "cannot set 'Acc.y': it is a port, whose value a link or the check decides; --set starts "
                    "globals only\n"},
        {"Acc.TIME=5", "cannot set 'Acc.TIME': the run sets TIME and DTIME before every cycle\n"},
        {"Acc.DTIME=5", "cannot set 'Acc.DTIME': the run sets TIME and DTIME before every cycle\n"},
        {"Acc.z=1", "cannot set 'Acc.z': no variable 'z' in 'Acc'\n"},
        {"Sub/Nope.x=1", "cannot set 'Sub/Nope.x': no block 'Nope'\n"},
        {"Acc.x=nan", "bad setting 'Acc.x=nan': give PATH=VALUE with a finite number\n"},
        {"Acc.x=-inf", "bad setting 'Acc.x=-inf': give PATH=VALUE with a finite number\n"},
        {"Acc.x=1e999", "bad setting 'Acc.x=1e999': give PATH=VALUE with a finite number\n"},
        {"Acc.x=1k", "bad setting 'Acc.x=1k': give PATH=VALUE with a finite number\n"},
        {"Acc.x=", "bad setting 'Acc.x=': give PATH=VALUE with a finite number\n"},
        {"Acc.x", "bad setting 'Acc.x': give PATH=VALUE with a finite number\n"},
        {"=1", "bad setting '=1': give PATH=VALUE with a finite number\n"},
    };
    for (const Case& c : kCases) {
        ProcessResult out = Run({"--set", c.pSetting});
        EXPECT_EQ(out.nStatus, 64) << c.pSetting;
        EXPECT_EQ(out.sErr, std::string("corvane-sim run: ") + c.pErr) << c.pSetting;
        EXPECT_EQ(out.sOut, "") << c.pSetting << ": no row of a refused run";
    }
    // An input as well, where a link decides.
    const std::string sPid = std::string(CORVANE_SOURCE_DIR) + "/examples/library-pid.crv";
    // An input port on an example model from the source tree, run without the helper's probes.
    ProcessResult input = RunProcess(CORVANE_SIM, {"run", sPid, "--set", "PID.r=1"});
    EXPECT_EQ(input.nStatus, 64);
    EXPECT_EQ(input.sErr, "corvane-sim run: cannot set 'PID.r': it is a port, whose value a link or the check "
                          "decides; --set starts globals only\n");
}

// The value goes into the loaded network, so a sweep compiles its network once.
TEST_F(RunSetting, NativeRunAgreesAndCompilesOnce)
{
    if (!NativeLibrary::CompilerPresent()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    // The cache goes into the test folder, so the library count below sees only this test's
    // builds.
    ScopedEnv cache("XDG_CACHE_HOME", (m_dir / "cache").c_str());
    for (const char* pValue : {"10", "-2.5e-3"}) {
        const std::vector<std::string> vArgs = {"--set", std::string("Acc.x=") + pValue, "--set", "Fixed.s=4",
                                                "--set", std::string("Sub/Acc.x=") + pValue};
        ProcessResult engine = Run(vArgs);
        std::vector<std::string> vNative = vArgs;
        vNative.push_back("--native");
        ProcessResult native = Run(vNative);
        ASSERT_EQ(engine.nStatus, 0) << engine.sErr;
        EXPECT_EQ(native.nStatus, 0) << native.sErr;
        EXPECT_EQ(native.sOut, engine.sOut) << pValue;
        // The first row at time 0 shows 11 for 10, and 1 - 0.0025 = 0.9975 for -2.5e-3; pValue[0]
        // tells the two values apart.
        EXPECT_NE(engine.sOut.find(std::string("\n0,") + (pValue[0] == '1' ? "11" : "0.9975")), std::string::npos)
            << engine.sOut;
    }
    size_t nLibraries = 0;
    // Two native runs with different values leave a single .so, which shows the network was
    // compiled once.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "cache" / "corvane"))
        nLibraries += entry.path().extension() == ".so";
    EXPECT_EQ(nLibraries, 1u) << "each value compiled a network of its own";

    // A port is refused with --native as well, with the same message.
    ProcessResult port = Run({"--set", "Sub/Acc.y=1", "--native"});
    EXPECT_EQ(port.nStatus, 64);
    EXPECT_EQ(port.sErr, "corvane-sim run: cannot set 'Sub/Acc.y': it is a port, whose value a link or the check "
                         "decides; --set starts globals only\n");
}

}  // namespace
