// Feeds arbitrary bytes to the compiler of one block, then runs what
// compiles for a few cycles under a time budget.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Graphics/CBlockUnit.h"
#include "Graphics/CVariable.h"
#include "Graphics/RunFlag.h"
#include "Graphics/SimulationStack.h"
#include "StdAfx.h"

namespace {

void Quiet(const char*, unsigned, unsigned, const char*) {}
void QuietBox(const char*, const char*, unsigned) {}
void Nothing() {}
void NoWindows(CBlockUnit*) {}

// Includes may name any file; device files would never end.
bool NamesAPath(const std::string& sText)
{
    std::string::size_type nInclude = sText.find("include");
    return nInclude != std::string::npos && sText.find('/', nInclude) != std::string::npos;
}

// Clears the run flag after a while, so endless loops and runaway
// recursion end the run.
class Budget {
public:
    Budget()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_bDone; })) g_bRun = false;
          })
    {
    }
    ~Budget()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    std::thread m_thread;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    std::string sScript(reinterpret_cast<const char*>(pData), nSize);
    if (sScript.find('\0') != std::string::npos || NamesAPath(sScript)) return 0;
    g_hooks = CoreHooks{Quiet, QuietBox, Nothing, NoWindows, NoWindows, NoWindows, NoWindows};
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.m_sScript = sScript;
    if (!block.Compile()) return 0;
    g_bRun = true;
    {
        Budget budget;
        RunWithSimulationStack([&block] {
            g_bWatchRun = true;
            for (int nCycle = 0; nCycle < 3 && g_bRun; nCycle++)
                if (!block.Execute(nCycle * 0.001, 0.001)) break;
            g_bWatchRun = false;
        });
    }
    g_bRun = false;
    return 0;
}
