#pragma once

#include <cstddef>
#include <string>

// A line that says more than the loader's text about why a model file was
// refused, or empty. nStop is the byte where reading stopped.
std::string ExplainLoadFailure(const std::string& sError, const std::string& sBytes, std::size_t nStop);
