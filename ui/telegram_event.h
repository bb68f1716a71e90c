// Handing replies from the receiver thread to the GUI thread: the receiver
// keeps reading into its store and queues one notice when it has news
// (replies, its start report, a changed drop count); the window takes
// everything pending when it handles the notice.
#pragma once

#include <memory>
#include <vector>

#include <wx/event.h>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"

namespace plim {

// Tells that news waits in a receiver's store. It holds the store, not the
// news, so a notice handled late takes what arrived after it was queued.
class TelegramEvent : public wxThreadEvent {
public:
    explicit TelegramEvent(std::shared_ptr<PendingReplies> pending = {});
    wxEvent* Clone() const override { return new TelegramEvent(*this); }

    // The store's news (nothing without a store); its next news queues a new
    // notice. See PendingReplies::Take for `spare`.
    ReceiverNews Take(std::vector<ReceivedReply> spare = {});

private:
    std::shared_ptr<PendingReplies> m_pending;
};

wxDECLARE_EVENT(EVT_TELEGRAMS, TelegramEvent);

// A notice function that queues a TelegramEvent on `target` with
// wxQueueEvent (thread-safe). The receiver queues the next one only after
// this one was taken, so a flood can't pile up events and starve the loop.
DiscoveryThread::Notify QueueTelegramsTo(wxEvtHandler* target);

}  // namespace plim
