// The user's guide's section on targets, run: every command it marks with $
// runs as written, in order, and shows the first line the guide shows. Only
// the ports differ, free ones standing for the guide's (a target started
// without --listen gets one for the default port), and the state folders
// and the files the commands write are in a folder of the test's own.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "ScopedEnv.h"
#include "TargetProcess.h"

namespace {

namespace fs = std::filesystem;

const char* const kSection = "## Running on a target";
const char* const kDefaultPort = "7350";

// A command the guide marks with $, and the first line it shows after it
// ("" when it shows none or "...").
struct ShownCommand {
    std::string sLine;
    std::string sFirstShown;
};

std::vector<ShownCommand> ShownCommands()
{
    std::ifstream guide(std::string(CORVANE_SOURCE_DIR) + "/docs/guide.md");
    std::vector<ShownCommand> vCommands;
    bool bInSection = false, bAfterCommand = false;
    for (std::string sLine; std::getline(guide, sLine);) {
        if (sLine.rfind("## ", 0) == 0) bInSection = sLine == kSection;
        if (!bInSection) continue;
        if (sLine.rfind("    $ ", 0) == 0) {
            vCommands.push_back({sLine.substr(6), ""});
            bAfterCommand = true;
        } else if (bAfterCommand && sLine.rfind("    ", 0) == 0 && sLine != "    ...") {
            vCommands.back().sFirstShown = sLine.substr(4);
            bAfterCommand = false;
        } else {
            bAfterCommand = false;
        }
    }
    return vCommands;
}

// A port free for TCP and UDP on loopback, held until the map is made; 0
// when none is found.
int HeldFreePort(std::vector<int>& vHeld)
{
    for (int nTry = 0; nTry < 100; nTry++) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        const int nTcp = socket(AF_INET, SOCK_STREAM, 0);
        vHeld.push_back(nTcp);
        if (bind(nTcp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(nTcp, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
            continue;
        const int nUdp = socket(AF_INET, SOCK_DGRAM, 0);
        vHeld.push_back(nUdp);
        if (bind(nUdp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return ntohs(address.sin_port);
    }
    ADD_FAILURE() << "no free loopback port for TCP and UDP";
    return 0;
}

// A free port for each port the commands name.
std::map<std::string, std::string> FreePortsFor(const std::vector<ShownCommand>& vCommands)
{
    std::map<std::string, std::string> ports;
    std::vector<int> vHeld;
    const std::regex port(":([0-9]+)");
    ports[kDefaultPort] = std::to_string(HeldFreePort(vHeld));
    for (const ShownCommand& command : vCommands)
        for (std::sregex_iterator it(command.sLine.begin(), command.sLine.end(), port), end; it != end; ++it)
            if (ports.count((*it)[1]) == 0) ports[(*it)[1]] = std::to_string(HeldFreePort(vHeld));
    for (int nSocket : vHeld) close(nSocket);
    return ports;
}

// The text with each port, after a colon or the word "port", replaced.
std::string WithPorts(std::string sText, const std::map<std::string, std::string>& ports)
{
    const std::regex port("(:|port )([0-9]+)");
    std::string sOut;
    std::smatch match;
    while (std::regex_search(sText, match, port)) {
        const auto found = ports.find(match[2]);
        sOut += match.prefix().str() + match[1].str() + (found == ports.end() ? match[2].str() : found->second);
        sText = match.suffix();
    }
    return sOut + sText;
}

std::vector<std::string> Words(const std::string& sLine)
{
    std::istringstream in(sLine);
    std::vector<std::string> vWords;
    for (std::string sWord; in >> sWord;) vWords.push_back(sWord);
    return vWords;
}

std::string FirstLine(const std::string& sText) { return sText.substr(0, sText.find('\n')); }

// The commands run in a folder holding the examples, as the guide's paths
// expect; the test's own folder comes back after.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

TEST(TargetGuide, TheCommandsOfRunningOnATargetRunAndShowWhatTheGuideShows)
{
    const std::vector<ShownCommand> vCommands = ShownCommands();
    ASSERT_FALSE(vCommands.empty()) << "no $ commands under '" << kSection << "' in docs/guide.md";
    TempFolder temp;
    const fs::path work = fs::path(temp.Path()) / "work";
    fs::create_directories(work / "examples");
    fs::copy(fs::path(CORVANE_SOURCE_DIR) / "examples", work / "examples", fs::copy_options::recursive);
    ScopedEnv stateHome("XDG_STATE_HOME", (temp.Path() + "/state-home").c_str());
    InFolder inWork(work);
    const std::map<std::string, std::string> ports = FreePortsFor(vCommands);
    std::vector<std::unique_ptr<Target>> vTargets;
    for (const ShownCommand& command : vCommands) {
        SCOPED_TRACE(command.sLine);
        std::vector<std::string> vWords = Words(WithPorts(command.sLine, ports));
        const std::string sShown = WithPorts(command.sFirstShown, ports);
        const std::string sProgram = vWords.front();
        vWords.erase(vWords.begin());
        if (sProgram == "corvane-target") {
            ASSERT_EQ(vWords.back(), "&") << "a target is started in the background";
            vWords.pop_back();
            if (std::find(vWords.begin(), vWords.end(), "--listen") == vWords.end())
                vWords.insert(vWords.end(), {"--listen", "127.0.0.1:" + ports.at(kDefaultPort)});
            vTargets.push_back(std::make_unique<Target>(temp, vWords));
            EXPECT_TRUE(vTargets.back()->Says(sShown.empty() ? "listening on" : sShown)) << vTargets.back()->Err();
            continue;
        }
        ASSERT_EQ(sProgram, "corvane-sim") << "the test runs corvane-target and corvane-sim only";
        const ProcessResult result = RunProcess(CORVANE_SIM, vWords);
        EXPECT_EQ(result.nStatus, 0) << result.sErr;
        if (!sShown.empty()) {
            EXPECT_EQ(FirstLine(result.sOut), sShown);
        }
    }
}

}  // namespace
