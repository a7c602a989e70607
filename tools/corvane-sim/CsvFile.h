#pragma once

#include <cstdio>
#include <string>

// Where the rows of --csv go: stdout, or a file that gets its name only once
// the run succeeded. Until then the rows go to PATH.partial-PID beside it,
// removed when the run fails or is stopped, so that no file named PATH is
// left looking complete. A device or pipe already named PATH is written
// directly: renaming over it would replace it.
class CsvFile {
public:
    CsvFile() = default;
    ~CsvFile();

    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // "-" is stdout. False, with errno set, when the file cannot be made.
    bool Open(const char* pPath);

    // Writes one line; false, with errno set, when the stream took it but
    // could not pass it on.
    bool WriteLine(const std::string& sLine);

    // Flushes the rows and gives the file its name; false, with errno set,
    // when they could not all be written.
    bool Commit();

private:
    bool OpenDirect();
    void Discard();

    std::string m_sPath;
    std::string m_sPartial;  // empty for stdout, a device or a pipe
    FILE* m_pFile = nullptr;
};
