#include "CsvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

CsvFile::~CsvFile() { Discard(); }

bool CsvFile::Open(const char* pPath)
{
    if (std::strcmp(pPath, "-") == 0) {
        m_pFile = stdout;
        return true;
    }
    m_sPath = pPath;
    m_sPartial = m_sPath + ".partial-" + std::to_string(getpid());
    int fd = open(m_sPartial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    m_pFile = fdopen(fd, "w");
    if (m_pFile != nullptr) return true;
    int nError = errno;
    close(fd);
    unlink(m_sPartial.c_str());
    errno = nError;
    return false;
}

bool CsvFile::Commit()
{
    if (m_pFile == stdout) return std::fflush(stdout) == 0 && !std::ferror(stdout);
    FILE* pFile = std::exchange(m_pFile, nullptr);
    bool bWritten = !std::ferror(pFile);
    if (std::fclose(pFile) == 0 && bWritten && std::rename(m_sPartial.c_str(), m_sPath.c_str()) == 0) return true;
    int nError = errno;
    unlink(m_sPartial.c_str());
    errno = nError;
    return false;
}

void CsvFile::Discard()
{
    if (m_pFile == nullptr || m_pFile == stdout) return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    unlink(m_sPartial.c_str());
}
