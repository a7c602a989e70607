#pragma once

#include <cstdlib>
#include <string>

// Sets or (with null) unsets one environment variable and restores it when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* pName, const char* pValue) : m_sName(pName)
    {
        const char* pOld = std::getenv(pName);
        m_bHadValue = pOld != nullptr;
        if (m_bHadValue) m_sOld = pOld;
        pValue ? setenv(pName, pValue, 1) : unsetenv(pName);
    }
    ~ScopedEnv() { m_bHadValue ? setenv(m_sName.c_str(), m_sOld.c_str(), 1) : unsetenv(m_sName.c_str()); }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_sName;
    std::string m_sOld;
    bool m_bHadValue = false;
};
