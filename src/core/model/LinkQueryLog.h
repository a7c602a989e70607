#pragma once

#include <cstdint>
#include <vector>

#include "model/LinkGeometryIndex.h"

class CLinkUnit;

// The link lookups of one Update, in the order it makes them. GetLink tests
// links in list order until one is hit, and each test leaves a current point
// on the link tested; the log leaves on every link what those tests would.
class LinkQueryLog {
public:
    void Record(int32_t nExclude, const LinkGeometryIndex::Hit& hit);
    void ApplyTo(const std::vector<CLinkUnit*>& vLinks) const;

private:
    struct Query {
        int32_t nExclude;
        LinkGeometryIndex::Hit hit;
    };

    std::vector<Query> m_vQueries;
};
