// Handing replies from the receiver thread to the GUI thread.
#pragma once

#include <vector>

#include <wx/event.h>

#include "discovery/discovery_thread.h"
#include "discovery/telegram.h"

namespace plim {

inline constexpr int ID_TELEGRAM = 200;

// A menu-command event with id ID_TELEGRAM that owns the replies it carries,
// so nothing leaks when it is never handled.
class TelegramEvent : public wxCommandEvent {
public:
    explicit TelegramEvent(std::vector<TelegramBytes> replies = {}, DeliveryReceipt receipt = {});
    wxEvent* Clone() const override { return new TelegramEvent(*this); }

    const std::vector<TelegramBytes>& Replies() const { return m_replies; }
    std::vector<TelegramBytes> TakeReplies() { return std::move(m_replies); }

private:
    std::vector<TelegramBytes> m_replies;
    // Lets the receiver go on once the event (and every copy) is gone.
    DeliveryReceipt m_receipt;
};

// A delivery function that queues one TelegramEvent per batch on `target`
// with wxQueueEvent (thread-safe). Paced: the receiver waits until the event
// has been handled (or dropped), so a flood of replies can't pile up events
// faster than the window handles them and starve its event loop.
DiscoveryThread::PacedDeliver QueueTelegramsTo(wxEvtHandler* target);

}  // namespace plim
