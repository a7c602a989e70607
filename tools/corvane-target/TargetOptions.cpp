/*
 * Parses and checks corvane-target's command line into TargetOptions. Parse walks argv, trying
 * each word first as a bare flag and otherwise as an option that takes the next word as its value.
 * The rules that join options are checked at the end: --io-listen and --io-peer must come
 * together, and the default listen address applies only when --listen is absent. A later repeat of
 * an option overrides the earlier one.
 */
#include "TargetOptions.h"

#include <sched.h>

#include <cstring>

#include "Arguments.h"

const char* const kTargetUsage =
    "usage: corvane-target [OPTION]...\n"
    "Holds one network written to it, stored in its state folder, and runs it in real time.\n"
    "\n"
    "  --listen ADDR:PORT    where clients connect (default 127.0.0.1:7350)\n"
    "  --key FILE            the key clients prove they hold (default: key in the state folder)\n"
    "  --state DIR           the state folder (default $XDG_STATE_HOME/corvane-target)\n"
    "  --native              run the network compiled to C\n"
    "  --autostart           run the stored network from the start\n"
    "  --no-realtime         ask for neither SCHED_FIFO nor mlockall\n"
    "  --io-listen ADDR:PORT receive the root input ports here, over UDP\n"
    "  --io-peer ADDR:PORT   send the root output ports there; only its datagrams count\n"
    "  --cycle-limit S       a cycle running longer than S seconds fails the run (default 1)\n"
    "  --priority N          the SCHED_FIFO priority, 1 to 99 (default 80)\n"
    "  --help                this text\n"
    "\n"
    "An I/O datagram, either way, is little-endian: the cycle number (u64), TIME (f64),\n"
    "then one f64 per root port in the model's order. The I/O channel is unauthenticated:\n"
    "keep it on a trusted link.\n"
    "\n"
    "Exit status:\n"
    "  0    stopped by SIGINT or SIGTERM, or --help answered\n"
    "  1    the state folder or the key cannot be made or read, or an address cannot be listened on\n"
    "  64   wrong command line\n";

namespace {

bool ParseAddress(const char* pValue, SocketAddress& address, const std::string& sOption, std::string& sWhy)
{
    if (address.Parse(pValue, sWhy)) return true;
    sWhy = "bad " + sOption + " '" + pValue + "': " + sWhy;
    return false;
}

bool TakesValue(const std::string& sOption)
{
    for (const char* pName : {"--listen", "--key", "--state", "--io-listen", "--io-peer", "--cycle-limit", "--priority"})
        if (sOption == pName) return true;
    return false;
}

}  // namespace

bool TargetOptions::Parse(int argc, char** argv, std::string& sWhy)
{
    bool bIoListen = false, bIoPeer = false;
    for (int i = 1; i < argc; i++) {
        const std::string sOption = argv[i];
        if (ParseFlag(sOption)) continue;
        // A word that is neither a known flag nor starts with "--" is a stray positional argument.
        if (sOption.compare(0, 2, "--") != 0) {
            sWhy = "unexpected argument '" + sOption + "'";
            return false;
        }
        if (!TakesValue(sOption)) {
            sWhy = "unknown option '" + sOption + "'";
            return false;
        }
        if (i + 1 >= argc) {
            sWhy = "missing value after " + sOption;
            return false;
        }
        // These flags accumulate over the whole line, so the pairing check below sees either
        // option wherever it appears.
        bIoListen |= sOption == "--io-listen";
        bIoPeer |= sOption == "--io-peer";
        if (!ParseValued(sOption, argv[++i], sWhy)) return false;
    }
    if (bIoListen != bIoPeer) {
        sWhy = "--io-listen and --io-peer go together";
        return false;
    }
    bIo = bIoListen;
    // The default is parsed only when --listen was not given, so a given address is never
    // overwritten.
    return bListenGiven || listen.Parse("127.0.0.1:7350", sWhy);
}

bool TargetOptions::ParseFlag(const std::string& sOption)
{
    // --no-realtime is checked apart because it clears a flag where the others set one.
    bool* pFlag = sOption == "--native"        ? &bNative
                  : sOption == "--autostart"   ? &bAutoStart
                  : sOption == "--help"        ? &bHelp
                  : nullptr;
    if (sOption == "--no-realtime") {
        bRealTime = false;
        return true;
    }
    if (pFlag != nullptr) *pFlag = true;
    return pFlag != nullptr;
}

bool TargetOptions::ParseValued(const std::string& sOption, const char* pValue, std::string& sWhy)
{
    // The assignment records whether the given address parsed; a failed parse returns false and
    // ends Parse anyway.
    if (sOption == "--listen") return bListenGiven = ParseAddress(pValue, listen, sOption, sWhy);
    if (sOption == "--io-listen") return ParseAddress(pValue, ioListen, sOption, sWhy);
    if (sOption == "--io-peer") return ParseAddress(pValue, ioPeer, sOption, sWhy);
    if (sOption == "--key" || sOption == "--state") {
        (sOption == "--key" ? sKeyFile : sState) = pValue;
        // The path is stored before the check, but an empty one makes Parse fail, so it is never
        // used.
        if (pValue[0] != '\0') return true;
        sWhy = sOption + " needs a path";
        return false;
    }
    if (sOption == "--cycle-limit") {
        if (ParseDuration(pValue, dCycleLimit)) return true;
        sWhy = std::string("bad --cycle-limit '") + pValue + "': give a finite number of seconds above zero";
        return false;
    }
    // TakesValue has passed, and every other valued option returned above, so only --priority
    // reaches here.
    return ParsePriority(pValue, sWhy);
}

bool TargetOptions::ParsePriority(const char* pValue, std::string& sWhy)
{
    long long nValue = 0;
    // The range comes from the system for SCHED_FIFO rather than fixed numbers, and the error text
    // reports those same bounds.
    const int nMax = sched_get_priority_max(SCHED_FIFO);
    const int nMin = sched_get_priority_min(SCHED_FIFO);
    if (ParseCount(pValue, nValue) && nValue >= nMin && nValue <= nMax) {
        // The range check above keeps the value within int, so the cast is exact.
        nPriority = static_cast<int>(nValue);
        return true;
    }
    sWhy = std::string("bad --priority '") + pValue + "': give a whole number from " + std::to_string(nMin) + " to " +
           std::to_string(nMax);
    return false;
}
