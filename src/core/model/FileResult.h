// What loading or saving a document came to: nothing on success, otherwise
// why it failed, in the words the user is shown.
#pragma once

#include <string>

struct [[nodiscard]] FileResult {
    std::string sWhy;

    bool Ok() const { return sWhy.empty(); }
};
