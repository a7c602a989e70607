#pragma once

#include <asio.hpp>

#include <chrono>
#include <system_error>

// Runs io's pending operation for at most timeout; past it, cancel() ends
// the operation. Returns the operation's outcome, timed_out when cancelled.
// The handler sets bDone and error.
template <typename Cancel>
std::error_code WaitFor(asio::io_context& io, std::chrono::milliseconds timeout, const bool& bDone,
                        const std::error_code& error, Cancel cancel)
{
    io.restart();
    io.run_for(timeout);
    if (bDone) return error;
    cancel();
    io.restart();
    io.run();
    return bDone && error != asio::error::operation_aborted ? error : asio::error::timed_out;
}
