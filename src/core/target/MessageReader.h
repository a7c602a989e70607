#pragma once

#include <cstdint>
#include <string>

// Reads a payload written by MessageWriter. Every read is checked against the
// bytes left; a failed read returns false, leaves its output alone and fails
// every later read, so a decoder may check once at the end.
class MessageReader {
public:
    explicit MessageReader(const std::string& sPayload) : m_sPayload(sPayload) {}

    bool U8(std::uint8_t& nValue);
    bool U32(std::uint32_t& nValue);
    bool U64(std::uint64_t& nValue);
    bool F64(double& dValue);
    // A length-prefixed run of at most nMaxBytes.
    bool Bytes(std::string& sBytes, std::size_t nMaxBytes);
    bool Raw(void* pBytes, std::size_t nCount);

    std::size_t Left() const { return m_bFailed ? 0 : m_sPayload.size() - m_nPos; }
    // True when every byte was read and no read failed: trailing bytes make
    // a message malformed.
    bool AtEnd() const { return !m_bFailed && m_nPos == m_sPayload.size(); }
    bool Failed() const { return m_bFailed; }

private:
    bool LittleEndian(std::uint64_t& nValue, int nBytes);
    bool Fail();

    const std::string& m_sPayload;
    std::size_t m_nPos = 0;
    bool m_bFailed = false;
};
