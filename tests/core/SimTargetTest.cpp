// corvane-sim target as a whole process: its command line, and the way it
// talks to a target.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/CModelDoc.h"
#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TestHooks.h"
#include "target/TargetKey.h"

namespace fs = std::filesystem;

namespace {

// A loopback port nothing listens on: bound, then let go.
int FreePort()
{
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads back
    // which one. Once the socket is closed, connecting there is refused as long as nothing else
    // has taken the port.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength);
    close(fd);
    // The port is read in network byte order and converted to host order for the address text.
    return ntohs(address.sin_port);
}

class SimTarget : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvane-sim-target-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A real key file. Tests pass it with --key when the run has to get past loading the key.
        m_sKey = (m_dir / "key").string();
        TargetKey key;
        ASSERT_EQ("", key.Create(m_sKey));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    ProcessResult Sim(std::vector<std::string> vArgs)
    {
        // Every run is corvane-sim target followed by the case's own arguments.
        vArgs.insert(vArgs.begin(), "target");
        return RunProcess(CORVANE_SIM, vArgs);
    }

    fs::path m_dir;
    std::string m_sKey;
};

// The one line a refusal says, whole.
void ExpectOneLine(const ProcessResult& result, int nStatus, const std::string& sLine)
{
    EXPECT_EQ(nStatus, result.nStatus) << result.sErr;
    // The whole of stderr must be this one prefixed line and nothing else, and stdout must stay
    // empty.
    EXPECT_EQ("corvane-sim target: " + sLine + "\n", result.sErr);
    EXPECT_EQ("", result.sOut);
}

struct RefusalCase {
    // KEY and NONE are placeholders. The loop replaces them with the key file's path and with a
    // path in m_dir that does not exist.
    std::vector<std::string> vArgs;  // KEY stands for a key file that exists
    // The expected exit status: 64 for a command-line error, 4 for a key file that cannot be read.
    int nStatus;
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
        {{"127.0.0.1:1", "--key", "KEY"}, 64, "missing command: give status, write, verify, erase, start, stop or monitor"},
        {{"127.0.0.1:1", "--key"}, 64, "missing value after '--key'"},
        {{"127.0.0.1:1", "reboot"}, 64, "unknown command 'reboot': give status, write, verify, erase, start, stop or monitor"},
        {{"127.0.0.1:1", "--port", "1", "status"}, 64, "unknown option '--port'"},
        {{"127.0.0.1:1", "status", "now"}, 64, "unexpected argument 'now'"},
        {{"127.0.0.1:1", "write"}, 64, "missing MODEL.crv"},
        {{"127.0.0.1:1", "verify", "--stop", "m.crv"}, 64, "unknown option '--stop'"},
        {{"127.0.0.1:1", "write", "a.crv", "b.crv"}, 64, "unexpected argument 'b.crv'"},
        {{"127.0.0.1:1", "monitor"}, 64, "monitor needs at least one --probe PATH"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--count", "0"}, 64, "bad --count '0': give a whole number above zero"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--count", "-3"}, 64, "bad --count '-3': give a whole number above zero"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--every", "4294967296"}, 64,
         "bad --every '4294967296': give a whole number from 1 to 4294967295"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--every", "0"}, 64,
         "bad --every '0': give a whole number from 1 to 4294967295"},
        {{"127.0.0.1:1", "monitor", "--probe", "Plant.y", "--step", "1"}, 64, "unknown option '--step' of monitor"},
        {{"127.0.0.1:1", "monitor", "--probe"}, 64, "missing value after '--probe'"},
        {{"127.0.0.1:1", "--key", "NONE", "status"}, 4, "key file 'NONE': No such file or directory"},
    };
    // The cases are checked in table order, and each starts a separate process.
    for (const RefusalCase& refusal : kCases) {
        std::vector<std::string> vArgs = refusal.vArgs;
        std::string sLine = refusal.pLine;
        const std::string sNone = (m_dir / "none").string();
        for (std::string& sArg : vArgs) sArg = sArg == "KEY" ? m_sKey : sArg == "NONE" ? sNone : sArg;
        // The expected line names the same missing path that was substituted into the arguments.
        if (size_t nAt = sLine.find("NONE"); nAt != std::string::npos) sLine.replace(nAt, 4, sNone);
        // The substituted arguments are printed with any failure, so the failing case can be
        // identified.
        SCOPED_TRACE(testing::PrintToString(vArgs));
        ExpectOneLine(Sim(vArgs), refusal.nStatus, sLine);
    }
}

TEST_F(SimTarget, TheDefaultKeyIsTheOneATargetOfThisUserKeeps)
{
    // A state folder under m_dir that is never created, so no default key can be found there.
    const std::string sState = (m_dir / "state").string();
    {
        // With XDG_STATE_HOME set, the key is looked for at corvane-target/key inside it. The
        // variable sits in its own block so it is restored before the second case.
        ScopedEnv state("XDG_STATE_HOME", sState.c_str());
        ExpectOneLine(Sim({"127.0.0.1:1", "status"}), 4,
                      "key file '" + sState + "/corvane-target/key': No such file or directory");
    }
    // A relative XDG_STATE_HOME is passed over and HOME/.local/state is used instead, as the
    // expected path shows.
    ScopedEnv state("XDG_STATE_HOME", "relative");
    ScopedEnv home("HOME", m_dir.c_str());
    ExpectOneLine(Sim({"127.0.0.1:1", "status"}), 4,
                  "key file '" + m_dir.string() + "/.local/state/corvane-target/key': No such file or directory");
}

TEST_F(SimTarget, AnUnreachableTargetIsSaidWithTheAddress)
{
    // The port comes from FreePort, so nothing should be listening and the connection is refused.
    const std::string sAddress = "127.0.0.1:" + std::to_string(FreePort());
    // An unreachable target exits 7, and the line names the address exactly as given and the
    // system's error text.
    ExpectOneLine(Sim({sAddress, "--key", m_sKey, "start"}), 7,
                  "cannot connect to " + sAddress + ": Connection refused");
}

TEST_F(SimTarget, AModelThatWouldNotRunIsRefusedBeforeConnecting)
{
    // Port 1 is unreachable: the model's faults come first, with run's statuses.
    const std::string sUnreadable = WriteTempFile("not a model", ".crv");
    ProcessResult result = Sim({"127.0.0.1:1", "--key", m_sKey, "write", sUnreadable});
    std::remove(sUnreadable.c_str());
    EXPECT_EQ(4, result.nStatus) << result.sErr;
    // No mention of connecting shows the model was refused before any attempt to reach port 1.
    EXPECT_EQ(std::string::npos, result.sErr.find("connect")) << result.sErr;

    // A model file that does not exist is also an input error, status 4.
    result = Sim({"127.0.0.1:1", "--key", m_sKey, "verify", (m_dir / "missing.crv").string()});
    EXPECT_EQ(4, result.nStatus) << result.sErr;

    MessageLog quiet;
    CModelDoc doc;
    doc.AddBlock(BLOCK_FUNCTION, 0, 0);
    doc.m_pBlockCurr->m_sScript = "module [y] = Broken() { y = ; }";
    const std::string sBroken = (m_dir / "broken.crv").string();
    ASSERT_EQ("", doc.Save(sBroken.c_str()).sWhy);
    // --stop is accepted before the model for write, unlike for verify in the refusal table. A
    // model that does not compile exits 1, the status run uses.
    result = Sim({"127.0.0.1:1", "--key", m_sKey, "write", "--stop", sBroken});
    EXPECT_EQ(1, result.nStatus) << result.sErr;
    // Column 29 is the semicolon that follows the bare =.
    EXPECT_NE(std::string::npos, result.sErr.find(":1:29: Error: syntax error")) << result.sErr;
    EXPECT_EQ(std::string::npos, result.sErr.find("connect")) << result.sErr;
}

}  // namespace
