/*
 * Appends each value to one growing string in the layout MessageReader reads back.
 */
#include "target/MessageWriter.h"

#include <cstring>

void MessageWriter::LittleEndian(std::uint64_t nValue, int nBytes)
{
    // Lowest byte first: U32(0x1234) appends 34 12 00 00.
    for (int i = 0; i < nBytes; ++i) m_sBytes.push_back(static_cast<char>((nValue >> (8 * i)) & 0xff));
}

void MessageWriter::U8(std::uint8_t nValue) { LittleEndian(nValue, 1); }

void MessageWriter::U32(std::uint32_t nValue) { LittleEndian(nValue, 4); }

void MessageWriter::U64(std::uint64_t nValue) { LittleEndian(nValue, 8); }

void MessageWriter::F64(double dValue)
{
    std::uint64_t nBits = 0;
    // The double's bits are copied, not converted, so every value, NaN included, comes back bit
    // for bit.
    std::memcpy(&nBits, &dValue, sizeof nBits);
    U64(nBits);
}

void MessageWriter::Bytes(const std::string& sBytes)
{
    U32(static_cast<std::uint32_t>(sBytes.size()));
    m_sBytes += sBytes;
}

void MessageWriter::Raw(const void* pBytes, std::size_t nCount)
{
    m_sBytes.append(static_cast<const char*>(pBytes), nCount);
}
