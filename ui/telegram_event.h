// Handing replies from the receiver thread to the GUI thread: the receiver
// keeps reading into its store and queues one notice when replies come in;
// the window takes everything pending when it handles the notice.
#pragma once

#include <memory>
#include <vector>

#include <wx/event.h>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"

namespace plim {

// Tells that replies wait in a receiver's store. It holds the store, not the
// replies, so a notice handled late takes what arrived after it was queued.
class TelegramEvent : public wxThreadEvent {
public:
    explicit TelegramEvent(std::shared_ptr<PendingReplies> pending = {});
    wxEvent* Clone() const override { return new TelegramEvent(*this); }

    // Every reply pending in the store, oldest first (none without a store);
    // the store's next reply queues a new notice. See PendingReplies::Take
    // for `spare`.
    std::vector<ReceivedReply> Take(std::vector<ReceivedReply> spare = {});

private:
    std::shared_ptr<PendingReplies> m_pending;
};

wxDECLARE_EVENT(EVT_TELEGRAMS, TelegramEvent);

// A notice function that queues a TelegramEvent on `target` with
// wxQueueEvent (thread-safe). The receiver queues the next one only after
// this one was taken, so a flood can't pile up events and starve the loop.
DiscoveryThread::Notify QueueTelegramsTo(wxEvtHandler* target);

}  // namespace plim
