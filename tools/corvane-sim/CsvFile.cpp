/*
 * Sends lines to stdout, to an existing device or pipe opened in place, or to a ReplacingFile's
 * temporary that Commit renames into place. Open picks the route, WriteLine and Flush go through
 * the stdio stream m_pFile, and Commit or the destructor's Discard ends it. Failed turns errno
 * into the text Why() returns.
 */
#include "CsvFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Commands.h"
#include "model/CsvField.h"

CsvFile::~CsvFile() { Discard(); }

bool CsvFile::Open(const char* pPath)
{
    if (std::strcmp(pPath, "-") == 0) {
        m_pFile = stdout;
        return true;
    }
    struct stat st;
    // A node is opened in place only if it exists and is neither a regular file nor a directory; a
    // missing path, a file or a directory goes through OpenReplacing.
    if (stat(pPath, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return OpenDirect(pPath);
    return OpenReplacing(pPath);
}

bool CsvFile::OpenDirect(const char* pPath)
{
    int fd = open(pPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Failed();
    m_pFile = fdopen(fd, "w");
    if (m_pFile != nullptr) return true;
    // errno is saved across close so Failed reports why fdopen failed, not how close went.
    int nError = errno;
    close(fd);
    errno = nError;
    return Failed();
}

// The stream writes through a descriptor of its own, closed with it; the
// replacing file keeps the other until it commits.
bool CsvFile::OpenReplacing(const char* pPath)
{
    if (!m_replacing.Open(pPath, m_sWhy)) return false;
    int fd = fcntl(m_replacing.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0 && (m_pFile = fdopen(fd, "w")) != nullptr) return true;
    int nError = errno;
    if (fd >= 0) close(fd);
    m_replacing.Discard();
    errno = nError;
    return Failed();
}

bool CsvFile::WriteLine(const std::string& sLine)
{
    errno = 0;
    std::fwrite(sLine.data(), 1, sLine.size(), m_pFile);
    std::fputc('\n', m_pFile);
    return !std::ferror(m_pFile);
}

bool CsvFile::Flush() { return std::fflush(m_pFile) == 0 && !std::ferror(m_pFile); }

bool CsvFile::Commit()
{
    // Nothing is closed or renamed for stdout; the || lets Failed record the reason and still
    // return false.
    if (m_pFile == stdout) return (std::fflush(stdout) == 0 && !std::ferror(stdout)) || Failed();
    FILE* pFile = std::exchange(m_pFile, nullptr);
    bool bOk = std::fflush(pFile) == 0 && !std::ferror(pFile);
    // The flush's errno is kept unless fclose is the first step to fail, so Why() names the
    // earliest error.
    int nError = errno;
    if (std::fclose(pFile) != 0 && bOk) {
        bOk = false;
        nError = errno;
    }
    errno = nError;
    if (!bOk) {
        m_replacing.Discard();
        return Failed();
    }
    // Only a replacing file has a descriptor to commit; for a device the close above ends the
    // write.
    return m_replacing.Descriptor() < 0 || m_replacing.Commit(m_sWhy);
}

// Says why from errno, and keeps it.
bool CsvFile::Failed()
{
    const int nError = errno;
    m_sWhy = std::strerror(nError);
    errno = nError;
    return false;
}

void CsvFile::Discard()
{
    if (m_pFile != nullptr && m_pFile != stdout) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_replacing.Discard();
}

std::string CsvHeader(const std::vector<std::string>& vProbes)
{
    std::string sHeader = "time";
    // Each path goes through CsvField, so a path holding a comma or quote stays one column.
    for (const std::string& sPath : vProbes) sHeader += "," + CsvField(sPath);
    return sHeader;
}

int CannotWrite(const char* pCommand, const char* pPath, int nError, const std::string& sWhy)
{
    // A reader that stopped reading, like head, ends the command the way it
    // ends any shell tool: quietly.
    if (nError == EPIPE) return kExitBrokenPipe;
    if (std::strcmp(pPath, "-") == 0) pPath = "stdout";
    std::fprintf(stderr, "corvane-sim %s: cannot write '%s': %s\n", pCommand, pPath,
                 sWhy.empty() ? std::strerror(nError) : sWhy.c_str());
    return kExitOutputError;
}
