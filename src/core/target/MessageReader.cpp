/*
 * A cursor over a borrowed payload, which must outlive the reader. Each read checks Left, takes
 * little-endian bytes from the position and advances it. Fail latches, and since Left then reports
 * 0, every later read fails as well.
 */
#include "target/MessageReader.h"

#include <cstring>

bool MessageReader::Fail()
{
    m_bFailed = true;
    return false;
}

bool MessageReader::LittleEndian(std::uint64_t& nValue, int nBytes)
{
    if (Left() < static_cast<std::size_t>(nBytes)) return Fail();
    std::uint64_t nRead = 0;
    // Byte i goes to bits 8i and up: 0x34 then 0x12 read as 0x1234.
    for (int i = 0; i < nBytes; ++i)
        nRead |= std::uint64_t{static_cast<unsigned char>(m_sPayload[m_nPos + i])} << (8 * i);
    m_nPos += nBytes;
    // The output is written only on success, so a failed read leaves it as it was.
    nValue = nRead;
    return true;
}

bool MessageReader::U8(std::uint8_t& nValue)
{
    std::uint64_t nRead = 0;
    if (!LittleEndian(nRead, 1)) return false;
    nValue = static_cast<std::uint8_t>(nRead);
    return true;
}

bool MessageReader::U32(std::uint32_t& nValue)
{
    std::uint64_t nRead = 0;
    if (!LittleEndian(nRead, 4)) return false;
    nValue = static_cast<std::uint32_t>(nRead);
    return true;
}

bool MessageReader::U64(std::uint64_t& nValue) { return LittleEndian(nValue, 8); }

bool MessageReader::F64(double& dValue)
{
    std::uint64_t nBits = 0;
    if (!U64(nBits)) return false;
    std::memcpy(&dValue, &nBits, sizeof dValue);
    return true;
}

bool MessageReader::Bytes(std::string& sBytes, std::size_t nMaxBytes)
{
    std::uint32_t nLength = 0;
    if (!U32(nLength)) return false;
    // Both bounds are checked before copying, so a huge length prefix allocates nothing.
    if (nLength > nMaxBytes || nLength > Left()) return Fail();
    sBytes.assign(m_sPayload, m_nPos, nLength);
    m_nPos += nLength;
    return true;
}

bool MessageReader::Raw(void* pBytes, std::size_t nCount)
{
    if (Left() < nCount) return Fail();
    std::memcpy(pBytes, m_sPayload.data() + m_nPos, nCount);
    m_nPos += nCount;
    return true;
}
