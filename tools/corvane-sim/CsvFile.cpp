#include "CsvFile.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    struct stat st;
    if (stat(pPath, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return OpenDirect();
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

bool CsvFile::OpenDirect()
{
    int fd = open(m_sPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    m_pFile = fdopen(fd, "w");
    if (m_pFile != nullptr) return true;
    int nError = errno;
    close(fd);
    errno = nError;
    return false;
}

bool CsvFile::WriteLine(const std::string& sLine)
{
    errno = 0;
    std::fwrite(sLine.data(), 1, sLine.size(), m_pFile);
    std::fputc('\n', m_pFile);
    return !std::ferror(m_pFile);
}

bool CsvFile::Commit()
{
    if (m_pFile == stdout) return std::fflush(stdout) == 0 && !std::ferror(stdout);
    FILE* pFile = std::exchange(m_pFile, nullptr);
    bool bOk = std::fflush(pFile) == 0 && !std::ferror(pFile);
    int nError = errno;
    if (std::fclose(pFile) != 0 && bOk) {
        bOk = false;
        nError = errno;
    }
    if (bOk && !m_sPartial.empty() && std::rename(m_sPartial.c_str(), m_sPath.c_str()) != 0) {
        bOk = false;
        nError = errno;
    }
    if (bOk) return true;
    if (!m_sPartial.empty()) unlink(m_sPartial.c_str());
    errno = nError;
    return false;
}

void CsvFile::Discard()
{
    if (m_pFile == nullptr || m_pFile == stdout) return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    if (!m_sPartial.empty()) unlink(m_sPartial.c_str());
}
