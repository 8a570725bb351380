#pragma once

#include <boost/asio/io_context.hpp>

namespace zorps {

// Runs every handler that is ready, without waiting.
inline void poll_io_context(boost::asio::io_context& ioc) {
    if (ioc.stopped()) ioc.restart();
    ioc.poll();
}

// After every socket was closed: runs the aborted handlers, a bounded number of rounds.
inline void drain_io_context(boost::asio::io_context& ioc) {
    for (int round = 0; round < 64; ++round) {
        if (ioc.stopped()) ioc.restart();
        if (ioc.poll() == 0) break;
    }
}

}  // namespace zorps
