/*
 * Grants the writer role to at most one session at a time under a mutex, with holder 0 meaning
 * free.
 */
#include "WriterRole.h"

bool WriterRole::Claim(std::uint64_t nSession)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nHolder == 0) m_nHolder = nSession;
    return m_nHolder == nSession;
}

void WriterRole::Release(std::uint64_t nSession)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A release from any session other than the holder leaves the role as it is.
    if (m_nHolder == nSession) m_nHolder = 0;
}
