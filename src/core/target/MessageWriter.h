#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Builds a message payload in the protocol's fixed layout: integers
// little-endian, doubles as their IEEE 754 bits, strings and byte runs after
// a u32 length.
class MessageWriter {
public:
    void U8(std::uint8_t nValue);
    void U32(std::uint32_t nValue);
    void U64(std::uint64_t nValue);
    void F64(double dValue);
    void Bytes(const std::string& sBytes);
    void Raw(const void* pBytes, std::size_t nCount);

    const std::string& Payload() const { return m_sBytes; }
    std::string Take() { return std::move(m_sBytes); }

private:
    void LittleEndian(std::uint64_t nValue, int nBytes);

    std::string m_sBytes;
};
