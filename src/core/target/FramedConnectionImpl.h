#pragma once

#include <asio.hpp>

#include "target/FramedConnection.h"

// Kept out of FramedConnection.h so that its users do not compile Asio; the
// listener accepts straight into a connection's socket.
struct FramedConnection::Impl {
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
};
