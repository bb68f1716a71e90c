// plim-discover's search: the program's own search object (model/search.h)
// with a receiver and a node list of its own, driven from the command's
// thread.
//
// Threads: the receiver thread only wakes the command's thread; every call
// here belongs to the command's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "discovery/discovery_thread.h"
#include "model/node_list.h"
#include "model/search.h"

namespace plim::cli {

class CommandSearch {
public:
    using Clock = Search::Clock;

    CommandSearch(DiscoveryThread::Options receiver, Search::Options options);
    CommandSearch(const CommandSearch&) = delete;
    CommandSearch& operator=(const CommandSearch&) = delete;

    // Starts the receiver and waits until it says how it started; the search
    // then sends its first query. False, with the reason in `error`, when it
    // cannot listen or that query could not be sent.
    bool Start(std::string* error);

    // Lets the search run (replies taken, its queries sent) until `done`
    // holds or `deadline` passes; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);

    NodeList& Nodes() { return m_nodes; }
    Search& Searching() { return m_search; }

private:
    void Notice();

    std::mutex m_mutex;
    std::condition_variable m_noticed;
    bool m_notice = false;
    NodeList m_nodes;
    Search m_search;
    // Last, so that it stops (and notices no more) before the rest goes.
    DiscoveryThread m_receiver;
};

}  // namespace plim::cli
