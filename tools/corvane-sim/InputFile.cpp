/*
 * Wraps ReadWholeFile and prints its reason on stderr, after the tool's name, when the read fails.
 */
#include "InputFile.h"

#include <cstdio>

#include "model/FileResult.h"

bool ReadInputFile(const char* pPath, std::size_t nLimit, std::string& sText)
{
    const FileResult read = ReadWholeFile(pPath, nLimit, sText);
    if (!read.Ok()) std::fprintf(stderr, "corvane-sim: %s\n", read.sWhy.c_str());
    return read.Ok();
}
