/*
 * Swaps the SIGINT and SIGTERM actions for one that only sets a shared flag, which Asked reads.
 * The destructor puts back the saved actions.
 */
#include "StopSignals.h"

#include <csignal>

namespace {

constexpr int kSignals[2] = {SIGINT, SIGTERM};

volatile std::sig_atomic_t s_bAsked = 0;

void OnStopSignal(int) { s_bAsked = 1; }

}  // namespace

StopSignals::StopSignals()
{
    // A stop asked of an earlier instance is forgotten here.
    s_bAsked = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; i++) {
        // A signal whose action cannot be read, or that is ignored, is left alone and is not
        // restored later.
        if (sigaction(kSignals[i], nullptr, &m_aOld[i]) != 0 || m_aOld[i].sa_handler == SIG_IGN) continue;
        m_aTaken[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < 2; i++)
        if (m_aTaken[i]) sigaction(kSignals[i], &m_aOld[i], nullptr);
}

bool StopSignals::Asked() { return s_bAsked != 0; }
