#include "InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/RegularFile.h"

bool ReadInputFile(const char* pPath, std::size_t nLimit, std::string& sText)
{
    switch (ReadRegularFile(pPath, nLimit, sText)) {
    case FileRead::kRead: return true;
    case FileRead::kNotRegular: std::fprintf(stderr, "corvane-sim: '%s' is not a regular file\n", pPath); break;
    case FileRead::kTooLarge:
        std::fprintf(stderr, "corvane-sim: '%s' is larger than %zu MiB\n", pPath, nLimit >> 20);
        break;
    default: std::fprintf(stderr, "corvane-sim: cannot read '%s': %s\n", pPath, std::strerror(errno)); break;
    }
    return false;
}
