/*
 * Parses and compares numeric IPv4 and IPv6 socket addresses without any name lookup. Parse fills
 * the sockaddr_storage and its length from "HOST:PORT" text. SameAs, Host and Port then read that
 * stored form back, treating any family other than AF_INET as IPv6.
 */
#include "SocketAddress.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

bool SocketAddress::Parse(const std::string& sText, std::string& sWhy)
{
    // The last colon splits host from port because an IPv6 host holds colons of its own:
    // "[::1]:7350" splits into "[::1]" and "7350", and the bare "::1:7350" into "::1" and "7350".
    const std::size_t nColon = sText.rfind(':');
    if (nColon == std::string::npos || nColon + 1 == sText.size()) {
        sWhy = "give ADDRESS:PORT";
        return false;
    }
    std::string sHost = sText.substr(0, nColon);
    const std::string sPort = sText.substr(nColon + 1);
    if (sHost.size() >= 2 && sHost.front() == '[' && sHost.back() == ']') sHost = sHost.substr(1, sHost.size() - 2);
    // Allowing at most five digits keeps std::stoi from overflowing; "99999" passes the length
    // check and is then refused as above 65535.
    if (sPort.find_first_not_of("0123456789") != std::string::npos || sPort.size() > 5 || std::stoi(sPort) > 65535) {
        sWhy = "the port is not a number from 0 to 65535";
        return false;
    }
    addrinfo hints{};
    // AI_NUMERICHOST makes getaddrinfo fail on a name rather than look it up.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* pFound = nullptr;
    if (int nError = getaddrinfo(sHost.c_str(), sPort.c_str(), &hints, &pFound)) {
        sWhy = "'" + sHost + "' is not a numeric IP address: " + gai_strerror(nError);
        return false;
    }
    // Only the first result is kept, copied with its own length so an IPv4 address leaves the rest
    // of the storage zero.
    std::memcpy(&address, pFound->ai_addr, pFound->ai_addrlen);
    nLength = pFound->ai_addrlen;
    freeaddrinfo(pFound);
    return true;
}

bool SocketAddress::SameAs(const sockaddr_storage& other, socklen_t nOtherLength) const
{
    // Checking family and length first means both casts below read the same structure. For IPv6
    // only the port and the 16 address bytes count, not the flow label or scope.
    if (other.ss_family != Family() || nOtherLength != nLength) return false;
    if (Family() == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        const auto& b = reinterpret_cast<const sockaddr_in&>(other);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
    const auto& b = reinterpret_cast<const sockaddr_in6&>(other);
    return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
}

std::string SocketAddress::Host() const
{
    // The buffer starts empty, so a failed getnameinfo returns "".
    char szHost[NI_MAXHOST] = "";
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), nLength, szHost, sizeof szHost, nullptr, 0, NI_NUMERICHOST);
    return szHost;
}

unsigned short SocketAddress::Port() const
{
    if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}
