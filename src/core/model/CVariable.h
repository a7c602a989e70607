#pragma once

#include <cstdint>
#include <string>


class CLinkUnit;

enum {
    VAR_LOCAL = 0,
    VAR_INPUT = 1,
    VAR_OUTPUT = 2,
    VAR_GLOBAL = 3,
    VAR_SCOPE_MARK = 4,
    VAR_FRAME_MARK = 5,
};

// A variable's colour while its script gives it none, so the scope picks
// one; a script's colour is always opaque and never reads as this.
constexpr uint32_t kNoColor = 0;

// The one value holder: script locals, block globals, stack marks and ports.
class CVariable {
public:
    CVariable();
    explicit CVariable(const std::string& sName);
    ~CVariable();

    CVariable(const CVariable&) = delete;
    CVariable& operator=(const CVariable&) = delete;

    // Places a port's outer end for the point (x, y) on the block's edge.
    void InitIOPort(int x, int y);

    // What a link copies each cycle comes first, in one cache line.
    int32_t m_nKind = VAR_LOCAL;
    int32_t m_nSym = 0;  // the interned name
    // During a run only the simulation thread writes it; other threads read it
    // under a RunPause, between two cycles.
    double m_dValue = 0.0;
    uint32_t m_nColor = kNoColor;
    int32_t m_nPortX = 0;
    int32_t m_nPortY = 0;
    std::string m_sName;
    int32_t m_nLabelWidth = 0;
    CLinkUnit* m_pLink = nullptr;
};
