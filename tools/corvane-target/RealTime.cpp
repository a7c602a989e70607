/*
 * Asks for SCHED_FIFO at the given priority for the calling thread and for all present and future
 * pages of the process to be locked, reporting each outcome in sSaid; true only when both are
 * granted.
 */
#include "RealTime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>

bool RequestRealTime(int nPriority, std::string& sSaid)
{
    sched_param param{};
    param.sched_priority = nPriority;
    const int nSchedError = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    const int nLockError = mlockall(MCL_CURRENT | MCL_FUTURE) == 0 ? 0 : errno;
    const std::string sFifo = "SCHED_FIFO priority " + std::to_string(nPriority);
    sSaid = nSchedError == 0 ? sFifo + " granted" : sFifo + " refused: " + std::strerror(nSchedError);
    sSaid += nLockError == 0 ? "; mlockall granted" : std::string("; mlockall refused: ") + std::strerror(nLockError);
    return nSchedError == 0 && nLockError == 0;
}
