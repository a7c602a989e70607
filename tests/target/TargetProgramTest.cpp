// corvane-target as a program: its options, a damaged stored network, and
// a stored network run from the start until a stop signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRunner.h"
#include "TargetProcess.h"
#include "StoredNetwork.h"
#include "target/NetworkHash.h"
#include "TempFolder.h"
#include "script/RegularFile.h"

namespace {

// Every bad option value must end the program with status 64 and exactly one line on standard
// error, prefixed by the program's name; --help alone exits 0 and prints its usage on standard
// output.
TEST(TargetProgram, RefusesEveryBadValueWithOneLine)
{
    struct Case {
        std::vector<std::string> vArgs;
        const char* pSaid;
    };
    // The cases cover a value out of range, trailing characters, a zero and an infinite limit, an
    // address without a port, a port above 65535, one I/O option without its partner, an empty
    // path, an option missing its value, an unknown option and a stray argument.
    const Case kCases[] = {
        {{"--priority", "0"}, "bad --priority '0': give a whole number from 1 to 99"},
        {{"--priority", "12x"}, "bad --priority '12x': give a whole number from 1 to 99"},
        {{"--cycle-limit", "0"}, "bad --cycle-limit '0': give a finite number of seconds above zero"},
        {{"--cycle-limit", "inf"}, "bad --cycle-limit 'inf': give a finite number of seconds above zero"},
        {{"--listen", "127.0.0.1"}, "bad --listen '127.0.0.1': give ADDRESS:PORT"},
        {{"--io-peer", "127.0.0.1:70000"}, "bad --io-peer '127.0.0.1:70000': the port is not a number from 0 to 65535"},
        {{"--io-listen", "127.0.0.1:7351"}, "--io-listen and --io-peer go together"},
        {{"--state", ""}, "--state needs a path"},
        {{"--key"}, "missing value after --key"},
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"model.crv"}, "unexpected argument 'model.crv'"},
    };
    for (const Case& c : kCases) {
        const ProcessResult result = RunProcess(CORVANE_TARGET, c.vArgs);
        EXPECT_EQ(result.nStatus, 64) << c.pSaid;
        // The whole of standard error is compared, so a second line or a missing newline fails the
        // case.
        EXPECT_EQ(result.sErr, std::string("corvane-target: ") + c.pSaid + "\n");
    }
    const ProcessResult help = RunProcess(CORVANE_TARGET, {"--help"});
    EXPECT_EQ(help.nStatus, 0);
    EXPECT_NE(help.sOut.find("--cycle-limit S"), std::string::npos);
}

TEST(TargetProgram, ADamagedStoredNetworkIsRefusedAndTheTargetStartsEmpty)
{
    TempFolder temp;
    StoredNetwork stored(temp.Path() + "/state");
    std::string sWhy;
    ASSERT_TRUE(stored.Open(sWhy)) << sWhy;
    // Open has made the folder first; the file is then overwritten with text that lacks the stored
    // network's mark.
    std::ofstream(stored.FilePath()) << "not a network";
    // Port 0 lets the system choose the listening port, and --autostart asks the target to run
    // what it finds stored, which here it must refuse.
    Target target(temp, {"--state", stored.Folder(), "--listen", "127.0.0.1:0", "--autostart", "--no-realtime"});
    ASSERT_TRUE(target.Says("starting empty")) << target.Err();
    // SIGTERM must lead to a normal exit with status 0; an end by the signal itself would come
    // back from StopWith as -1.
    EXPECT_EQ(target.StopWith(SIGTERM), 0);
    const std::string sErr = target.Err();
    // rfind at position 0 checks that standard error begins with the listening line; the refusal
    // is looked for after it, joined by a semicolon.
    EXPECT_EQ(sErr.rfind("corvane-target: listening on 127.0.0.1 port ", 0), 0u) << sErr;
    EXPECT_NE(sErr.find("; the stored network '" + stored.FilePath() +
                        "' is refused: it lacks the mark of a stored network; starting empty\n"),
              std::string::npos)
        << sErr;
    // Standard output, written as the target stops, must begin with the empty state.
    EXPECT_EQ(target.Out().rfind("state empty, ", 0), 0u) << target.Out();
}

// A stored network whose text no longer gives its hash is refused as damaged.
TEST(TargetProgram, AStoredNetworkThatIsNotItsHashIsRefused)
{
    TempFolder temp;
    NetworkBundle bundle;
    const std::string sExample = std::string(CORVANE_SOURCE_DIR) + "/examples/pid-loop.crv";
    ASSERT_EQ(ReadRegularFile(sExample.c_str(), 1 << 20, bundle.sModel), FileRead::kRead);
    StoredNetwork stored(temp.Path() + "/state");
    std::string sWhy;
    // The bundle is stored under a hash that BundleHash does not give for its text, so the
    // target's own check must refuse it.
    ASSERT_TRUE(stored.Open(sWhy) && stored.Store(bundle, "c0ffee", sWhy)) << sWhy;
    Target target(temp, {"--state", stored.Folder(), "--listen", "127.0.0.1:0", "--autostart", "--no-realtime"});
    ASSERT_TRUE(target.Says("is refused: its hash does not match its contents; starting empty")) << target.Err();
    EXPECT_EQ(target.StopWith(SIGTERM), 0);
}

TEST(TargetProgram, RunsTheStoredNetworkFromTheStartUntilStopped)
{
    TempFolder temp;
    NetworkBundle bundle;
    const std::string sExample = std::string(CORVANE_SOURCE_DIR) + "/examples/pid-loop.crv";
    ASSERT_EQ(ReadRegularFile(sExample.c_str(), 1 << 20, bundle.sModel), FileRead::kRead);
    std::string sHash, sWhy;
    // The true hash is computed so the stored network passes the target's check and is named in
    // its running line.
    ASSERT_TRUE(BundleHash(bundle, sHash, sWhy)) << sWhy;
    StoredNetwork stored(temp.Path() + "/state");
    ASSERT_TRUE(stored.Open(sWhy) && stored.Store(bundle, sHash, sWhy)) << sWhy;
    Target target(temp, {"--state", stored.Folder(), "--listen", "127.0.0.1:0", "--autostart", "--no-realtime"});
    // Matching the hash up to a newline makes sure the whole hash was printed, not just its
    // beginning.
    ASSERT_TRUE(target.Says("; running " + sHash + "\n")) << target.Err();
    EXPECT_EQ(target.StopWith(SIGINT), 0) << target.Err();
    const std::string sOut = target.Out();
    EXPECT_EQ(sOut.rfind("state stopped, cycle ", 0), 0u) << sOut;
    EXPECT_NE(sOut.find("real time: not asked for (--no-realtime)\n"), std::string::npos) << sOut;
    // With --no-realtime and no I/O options, the closing report must say real time was not asked
    // for and count no datagram in any direction.
    EXPECT_NE(sOut.find("I/O received 0, sent 0, dropped 0\n"), std::string::npos) << sOut;
}

}  // namespace
