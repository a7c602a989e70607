#pragma once

#include <sys/socket.h>

#include <string>

// A numeric IP address and port, "127.0.0.1:7350" or "[::1]:7350"; no
// name is looked up.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t nLength = 0;

    // False, with the reason in sWhy, for any other text.
    bool Parse(const std::string& sText, std::string& sWhy);
    int Family() const { return address.ss_family; }
    // The address as digits, without brackets, and the port.
    std::string Host() const;
    unsigned short Port() const;
    // Same family, address and port.
    bool SameAs(const sockaddr_storage& other, socklen_t nOtherLength) const;
};
