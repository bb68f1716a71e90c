#include "discovery/telegram_event.h"

namespace plim {

TelegramEvent::TelegramEvent(std::vector<TelegramBytes> replies)
    : wxCommandEvent(wxEVT_MENU, ID_TELEGRAM), m_replies(std::move(replies)) {}

DiscoveryThread::Deliver QueueTelegramsTo(wxEvtHandler* target) {
    // wxQueueEvent takes ownership of the event; the analyzer can't see that.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    return [target](std::vector<TelegramBytes>&& replies) {
        wxQueueEvent(target, new TelegramEvent(std::move(replies)));
    };
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

}  // namespace plim
