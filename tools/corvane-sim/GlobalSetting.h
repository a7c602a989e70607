#pragma once

#include <string>
#include <vector>

class CModelDoc;
class CVariable;

// run --set PATH=VALUE: a block global's starting value, written once after
// the compile and before the first cycle; what the script assigns later
// replaces it.
struct GlobalSetting {
    std::string sPath;
    double dValue = 0;
    CVariable* pVar = nullptr;  // found once the network compiled
};

// Reads "PATH=VALUE" with a finite VALUE; returns an exit status, having
// said why on stderr when it is not 0.
int ParseGlobalSetting(const char* pText, std::vector<GlobalSetting>& vSettings);

// Finds the global of each setting's path; ports and the run's TIME and
// DTIME are refused. Returns an exit status, having said why on stderr when
// it is not 0.
int FindGlobalSettings(const CModelDoc& doc, std::vector<GlobalSetting>& vSettings);
