/*
 * Builds the ordered list of folders an include is looked for in, and reads a name from the first
 * of them that holds it as a regular file. IncludeFolders yields the list, ending with an empty
 * entry for the name as written. ReadFromFirstFolder walks that list and stops on any answer other
 * than not-found, so a read error or an oversize file in an early folder ends the search.
 */
#include "script/IncludeSearch.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const std::string& sPath)
{
    struct stat info;
    return stat(sPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A build tree keeps the library beside the programs; an installed program
// finds it under the data folder of its prefix.
std::string ProgramLibrary(const std::string& sExecutableDir)
{
    const std::string sBeside = sExecutableDir + "/Library";
    // A Library folder beside the executable wins; the install-relative path is used without
    // checking that it exists.
    if (IsFolder(sBeside)) return sBeside;
    return sExecutableDir + "/" + CORVANE_LIBRARY_FROM_BIN;
}

// A relative XDG_DATA_HOME is ignored, as the base directory rules ask.
std::string UserLibrary()
{
    const char* pDataHome = std::getenv("XDG_DATA_HOME");
    // Each variable must hold an absolute path; a missing or relative one falls through, and with
    // neither the user library is left out of the list.
    if (pDataHome != nullptr && pDataHome[0] == '/') return std::string(pDataHome) + "/corvane/Library";
    const char* pHome = std::getenv("HOME");
    if (pHome != nullptr && pHome[0] == '/') return std::string(pHome) + "/.local/share/corvane/Library";
    return std::string();
}

bool NotFoundThere(FileRead result) { return result == FileRead::kCannotOpen || result == FileRead::kNotRegular; }

}  // namespace

std::vector<std::string> IncludeFolders(const std::string& sExecutableDir, const std::string& sModelFolder)
{
    std::vector<std::string> vFolders;
    if (!sModelFolder.empty()) vFolders.push_back(sModelFolder);
    const std::string sUserLibrary = UserLibrary();
    if (!sUserLibrary.empty()) vFolders.push_back(sUserLibrary);
    if (!sExecutableDir.empty()) vFolders.push_back(ProgramLibrary(sExecutableDir));
    vFolders.push_back(std::string());
    return vFolders;
}

std::string ExecutableDir()
{
    char szPath[4096];
    ssize_t n = readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    // readlink writes no terminator, so the string is built from the length it returns.
    if (n <= 0) return std::string();
    std::string sPath(szPath, static_cast<size_t>(n));
    return sPath.substr(0, sPath.rfind('/'));
}

FileRead ReadFromFirstFolder(const std::vector<std::string>& vFolders, const char* pName, std::size_t nMaxBytes,
                             std::string& sText, std::string& sPath)
{
    FileRead result = FileRead::kCannotOpen;
    for (const std::string& sFolder : vFolders) {
        sPath = sFolder.empty() ? std::string(pName) : sFolder + "/" + pName;
        result = ReadRegularFile(sPath.c_str(), nMaxBytes, sText);
        if (!NotFoundThere(result)) return result;
    }
    return result;
}
