#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "script/ReplacingFile.h"

// Where the rows of --csv (or the C of generate -o) go: stdout, or a file
// replaced only once the run succeeded. Until then the rows go to a
// temporary beside it, removed when the run fails or is stopped, so that no
// file of that name is left looking complete. A device or pipe already
// named so is written directly: renaming over it would replace it.
class CsvFile {
public:
    CsvFile() = default;
    ~CsvFile();

    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // "-" is stdout. False, with the reason in Why(), when the file cannot
    // be made.
    bool Open(const char* pPath);

    // Writes one line; false, with errno set, when the stream took it but
    // could not pass it on.
    bool WriteLine(const std::string& sLine);

    // Hands the rows written so far on, so that a reader of a pipe sees
    // them as they come; false, with errno set, when they could not be.
    bool Flush();

    // Flushes the rows and gives the file its name; false, with errno set
    // and the reason in Why(), when they could not all be written.
    bool Commit();

    const std::string& Why() const { return m_sWhy; }

private:
    bool OpenDirect(const char* pPath);
    bool OpenReplacing(const char* pPath);
    bool Failed();
    void Discard();

    ReplacingFile m_replacing;  // unopened for stdout, a device or a pipe
    FILE* m_pFile = nullptr;
    std::string m_sWhy;
};

// The CSV's header line: "time", then each probe's path as a field.
std::string CsvHeader(const std::vector<std::string>& vProbes);

// Says on stderr that pPath ("-" is stdout) cannot be written, with sWhy, or
// errno nError's text when sWhy is empty, as command pCommand ("run") says
// it; a reader that closed the pipe ends it quietly. Returns the exit status.
int CannotWrite(const char* pCommand, const char* pPath, int nError, const std::string& sWhy = std::string());
