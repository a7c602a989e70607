/*
 * Parses --set PATH=VALUE arguments into GlobalSetting entries. Once the network is compiled, it
 * resolves each path to its variable and refuses ports and the run's TIME and DTIME. The first bad
 * entry is reported on stderr with the usage status.
 */
#include "GlobalSetting.h"

#include <cmath>
#include <cstdio>

#include "Arguments.h"
#include "Commands.h"
#include "model/BlockPath.h"
#include "model/CVariable.h"

namespace {

int CannotSet(const std::string& sPath, const std::string& sWhy)
{
    std::fprintf(stderr, "corvane-sim run: cannot set '%s': %s\n", sPath.c_str(), sWhy.c_str());
    return kExitUsage;
}

// Why the variable is no global a setting may start, or empty when it is one.
std::string NotSettable(const CVariable& var)
{
    if (var.m_nKind == VAR_INPUT || var.m_nKind == VAR_OUTPUT)
        return "it is a port, whose value a link or the check decides; --set starts globals only";
    // The engine writes these two before every cycle.
    if (var.m_sName == "TIME" || var.m_sName == "DTIME") return "the run sets TIME and DTIME before every cycle";
    return std::string();
}

}  // namespace

int ParseGlobalSetting(const char* pText, std::vector<GlobalSetting>& vSettings)
{
    GlobalSetting setting;
    // ParseNumber accepts inf and nan, so finiteness is checked here; "Gain.k=nan" is refused.
    if (!ParseAssignment(pText, setting.sPath, setting.dValue) || !std::isfinite(setting.dValue)) {
        std::fprintf(stderr, "corvane-sim run: bad setting '%s': give PATH=VALUE with a finite number\n", pText);
        return kExitUsage;
    }
    vSettings.push_back(setting);
    return kExitOk;
}

int FindGlobalSettings(const CModelDoc& doc, std::vector<GlobalSetting>& vSettings)
{
    // Stops at the first setting that cannot be found or set, leaving pVar null in the entries
    // after it.
    for (GlobalSetting& setting : vSettings) {
        std::string sWhy;
        setting.pVar = VariableAtPath(doc, setting.sPath, sWhy);
        if (setting.pVar == nullptr) return CannotSet(setting.sPath, sWhy);
        sWhy = NotSettable(*setting.pVar);
        if (!sWhy.empty()) return CannotSet(setting.sPath, sWhy);
    }
    return kExitOk;
}
