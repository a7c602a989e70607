// Model files that cost loading the most memory for their size, written byte
// by byte: the program itself would not make most of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "model/CModelDoc.h"

namespace worst_case {

enum Kind {
    EMPTY_LINKS,
    ONE_POINT_LINKS,
    POINTS,
    PORT_BLOCKS,
    SUBSYSTEMS,
    NESTED_SUBSYSTEMS,
    CROSSING_LINKS,
    PARALLEL_LINKS,
    CONVERGING_LINKS,
    KIND_COUNT
};

inline const char* KindName(int nKind)
{
    static const char* const kNames[KIND_COUNT] = {
        "empty-links",       "one-point-links", "points",         "port-blocks",     "subsystems",
        "nested-subsystems", "crossing-links",  "parallel-links", "converging-links"};
    return kNames[nKind];
}

inline int KindByName(const char* pName)
{
    for (int nKind = 0; nKind < KIND_COUNT; nKind++)
        if (std::strcmp(pName, KindName(nKind)) == 0) return nKind;
    return -1;
}

const int32_t kBlockSubsystem = 1;
const int32_t kBlockInput = 3;
const int32_t kTagLink = 0, kTagPoint = 1, kTagDocument = 3, kTagEnd = 4;

class Writer {
public:
    Writer& Int(int32_t n)
    {
        for (int i = 0; i < 4; i++) m_s.push_back(static_cast<char>(static_cast<uint32_t>(n) >> (8 * i)));
        return *this;
    }
    Writer& Dbl(double d)
    {
        uint64_t n;
        std::memcpy(&n, &d, sizeof n);
        for (int i = 0; i < 8; i++) m_s.push_back(static_cast<char>(n >> (8 * i)));
        return *this;
    }
    // The header of a new document.
    Writer& Header()
    {
        m_s.append("DaDod", 6);
        Int(100).Int(0).Int(0).Int(0).Int(0).Int(1).Dbl(10.0).Dbl(0.001);
        return Int(INT32_MIN).Int(INT32_MIN).Int(600).Int(400);
    }
    // A block with one-character name, no script and default window placements.
    Writer& Block(int32_t nType)
    {
        Int(2).Int(nType).Int(2).Raw("p", 2).Int(1).Raw("", 1).Int(0).Int(0).Int(40).Int(20);
        return Int(INT32_MIN).Int(INT32_MIN).Int(640).Int(480).Int(INT32_MIN).Int(INT32_MIN).Int(640).Int(480);
    }
    // A link of two points.
    Writer& Link(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return Int(kTagLink).Int(kTagPoint).Int(x0).Int(y0).Int(kTagPoint).Int(x1).Int(y1);
    }
    Writer& Raw(const char* p, size_t n)
    {
        m_s.append(p, n);
        return *this;
    }
    size_t Size() const { return m_s.size(); }
    std::string& Str() { return m_s; }

private:
    std::string m_s;
};

// Nesting deeper than this is refused, and so are more links in one file.
const int kMaxNesting = CModelDoc::kMaxNesting;
const size_t kMaxLinks = CModelDoc::kMaxLinks;

// Long two-point links: far enough out that single precision blurs the slack
// by thousands of units.
const int32_t kFar = 1 << 30;
const size_t kLinkBytes = 28;

struct LinkEnds {
    int32_t x0, y0, x1, y1;
};

// The nUnit-th of nUnits two-point links of a crowding kind: crossing links
// run through the centre at turn nUnit / nUnits, parallel links lie a unit
// apart, converging links end in one point.
inline LinkEnds CrowdingLink(int nKind, size_t nUnit, size_t nUnits)
{
    const int32_t n = static_cast<int32_t>(nUnit);
    if (nKind == PARALLEL_LINKS) return {-kFar, n, kFar, n};
    if (nKind == CONVERGING_LINKS) return {(n % 1000) * 1000, (n / 1000) * 1000, 500, 500};
    const double dAngle = 6.283185307179586 * static_cast<double>(nUnit) / static_cast<double>(nUnits);
    const int32_t x = static_cast<int32_t>(kFar * std::cos(dAngle)), y = static_cast<int32_t>(kFar * std::sin(dAngle));
    return {x, y, -x, -y};
}

// One unit of the kind, the nUnit-th of about nUnits: what repeats until the
// file has its size.
inline void AddUnit(Writer& w, int nKind, size_t nUnit, size_t nUnits)
{
    switch (nKind) {
    case CROSSING_LINKS:
    case PARALLEL_LINKS:
    case CONVERGING_LINKS: {
        const LinkEnds e = CrowdingLink(nKind, nUnit, nUnits);
        w.Link(e.x0, e.y0, e.x1, e.y1);
        break;
    }
    case EMPTY_LINKS: w.Int(kTagLink); break;
    case ONE_POINT_LINKS: w.Int(kTagLink).Int(kTagPoint).Int(10).Int(10); break;
    case POINTS: w.Int(kTagPoint).Int(10).Int(10); break;
    case PORT_BLOCKS: w.Block(kBlockInput); break;
    case SUBSYSTEMS: w.Block(kBlockSubsystem).Int(kTagDocument).Header().Int(kTagEnd); break;
    case NESTED_SUBSYSTEMS: {
        for (int i = 0; i < kMaxNesting; i++) w.Block(kBlockSubsystem).Int(kTagDocument).Header();
        for (int i = 0; i < kMaxNesting; i++) w.Int(kTagEnd);
        break;
    }
    default: break;
    }
}

// A file of about nBytes of one kind, or of the most links a file may hold. Points go on one link; port blocks are
// the ports of one subsystem.
inline std::string Build(int nKind, size_t nBytes)
{
    Writer w;
    w.Header();
    if (nKind == POINTS) w.Int(kTagLink);
    if (nKind == PORT_BLOCKS) w.Block(kBlockSubsystem).Int(kTagDocument).Header();
    // Links beyond what the loader accepts would only make the file refused.
    const bool bLinks = nKind == ONE_POINT_LINKS || nKind == CROSSING_LINKS || nKind == PARALLEL_LINKS ||
                        nKind == CONVERGING_LINKS;
    const size_t nUnits = bLinks ? std::min(nBytes / kLinkBytes, kMaxLinks) : nBytes / kLinkBytes;
    for (size_t nUnit = 0; w.Size() < nBytes && (!bLinks || nUnit < kMaxLinks); nUnit++)
        AddUnit(w, nKind, nUnit, nUnits);
    if (nKind == PORT_BLOCKS) w.Int(kTagEnd);
    w.Int(kTagEnd);
    return std::move(w.Str());
}

}  // namespace worst_case
