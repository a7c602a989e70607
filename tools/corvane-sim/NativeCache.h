#pragma once

#include <string>

// Networks compiled to shared objects, kept under $XDG_CACHE_HOME/corvane or
// ~/.cache/corvane by a hash of their C text and the compiler's command, so
// the same network is compiled once.
class NativeCache {
public:
    // The shared object of the source, compiled now unless the cache holds
    // it. False with the reason in sWhy: no C compiler, the compiler failed,
    // or the cache cannot be written.
    static bool Build(const std::string& sSource, std::string& sLibrary, std::string& sWhy);

    // The folder, made if need be; false with the reason when it cannot be.
    static bool Folder(std::string& sFolder, std::string& sWhy);
};
