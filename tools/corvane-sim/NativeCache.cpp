/*
 * Compiles a network's C source into a shared library once and reuses it after that. The library
 * is named by a hash of the source and the build command, so a change to either gives a new name,
 * and the same inputs find the earlier file. Folder finds and creates the cache folder; Build
 * looks for an existing library before it writes the .c and compiles it.
 */
#include "NativeCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/NativeLibrary.h"

namespace {

// FNV-1a: the same text gives the same name in every run and build.
uint64_t Hash(const std::string& sText, uint64_t nHash = 14695981039346656037ull)
{
    for (unsigned char c : sText) {
        nHash ^= c;
        nHash *= 1099511628211ull;
    }
    return nHash;
}

bool MakeFolders(const std::string& sPath, std::string& sWhy)
{
    // Creates each prefix that ends before a slash, skipping a leading '/', then the whole path;
    // "/a/b" makes "/a", then "/a/b".
    for (size_t nSlash = sPath.find('/', 1);; nSlash = sPath.find('/', nSlash + 1)) {
        const std::string sPart = sPath.substr(0, nSlash);
        struct stat st;
        // A folder that already exists counts as made; an existing non-folder is reported as
        // ENOTDIR, not EEXIST.
        if (mkdir(sPart.c_str(), 0755) != 0 && !(errno == EEXIST && stat(sPart.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            sWhy = "cannot make the cache folder '" + sPart + "': " + std::strerror(errno == EEXIST ? ENOTDIR : errno);
            return false;
        }
        if (nSlash == std::string::npos) return true;
    }
}

bool WriteFile(const std::string& sPath, const std::string& sText, std::string& sWhy)
{
    // The text is written under a name carrying the process id and then renamed, so the final name
    // only ever holds a whole file.
    const std::string sPartial = sPath + ".partial-" + std::to_string(getpid());
    FILE* pFile = std::fopen(sPartial.c_str(), "w");
    bool bOk = pFile != nullptr && std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    if (pFile != nullptr && std::fclose(pFile) != 0) bOk = false;
    if (bOk && std::rename(sPartial.c_str(), sPath.c_str()) == 0) return true;
    sWhy = "cannot write '" + sPath + "': " + std::strerror(errno);
    std::remove(sPartial.c_str());
    return false;
}

}  // namespace

bool NativeCache::Folder(std::string& sFolder, std::string& sWhy)
{
    const char* pXdg = std::getenv("XDG_CACHE_HOME");
    const char* pHome = std::getenv("HOME");
    // Relative paths are to be ignored, as the base directory rules say.
    if (pXdg != nullptr && pXdg[0] == '/') sFolder = std::string(pXdg) + "/corvane";
    else if (pHome != nullptr && pHome[0] == '/') sFolder = std::string(pHome) + "/.cache/corvane";
    else {
        sWhy = "no cache folder: set XDG_CACHE_HOME or HOME";
        return false;
    }
    return MakeFolders(sFolder, sWhy);
}

bool NativeCache::Build(const std::string& sSource, std::string& sLibrary, std::string& sWhy)
{
    std::string sFolder;
    if (!Folder(sFolder, sWhy)) return false;
    uint64_t nHash = Hash(sSource);
    // Each argument is hashed with a trailing NUL, so splitting the same text differently across
    // arguments changes the name.
    for (const std::string& sArg : NativeLibrary::BuildCommand({"NET.c"}, "NET.so")) nHash = Hash(sArg + '\0', nHash);
    char szName[32];
    std::snprintf(szName, sizeof szName, "net-%016" PRIx64, nHash);
    const std::string sBase = sFolder + "/" + szName;
    sLibrary = sBase + ".so";
    // A readable library with this name is taken as already built from this source.
    if (access(sLibrary.c_str(), R_OK) == 0) return true;
    if (!NativeLibrary::CompilerPresent()) {
        sWhy = "no C compiler: '" + NativeLibrary::CompilerCommand().front() + "' is not on the PATH (set CC to one)";
        return false;
    }
    return WriteFile(sBase + ".c", sSource, sWhy) && NativeLibrary::Compile({sBase + ".c"}, sLibrary, sWhy);
}
