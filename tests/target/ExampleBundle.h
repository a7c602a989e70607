// An example network as a client sends it to a target, with its includes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "target/NetworkBundle.h"

inline std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

// The client reads the library's pieces from the user's library, here the
// tests' own data home; the target never reads a file a network names.
inline NetworkBundle BundleOf(const std::string& sModelPath)
{
    const std::filesystem::path library = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "corvane/Library";
    if (!std::filesystem::exists(library)) {
        std::filesystem::create_directories(library.parent_path());
        std::filesystem::copy(std::filesystem::path(CORVANE_SOURCE_DIR) / "library", library,
                              std::filesystem::copy_options::recursive);
    }
    NetworkBundle bundle;
    std::string sWhy;
    EXPECT_TRUE(ReadBundle(sModelPath, bundle, sWhy)) << sWhy;
    return bundle;
}
