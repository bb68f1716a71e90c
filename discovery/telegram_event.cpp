#include "discovery/telegram_event.h"

namespace plim {

TelegramEvent::TelegramEvent(std::vector<TelegramBytes> replies)
    : wxCommandEvent(wxEVT_MENU, ID_TELEGRAM), m_replies(std::move(replies)) {}

DiscoveryThread::Deliver QueueTelegramsTo(wxEvtHandler* target) {
    return [target](std::vector<TelegramBytes>&& replies) {
        wxQueueEvent(target, new TelegramEvent(std::move(replies)));
    };
}

}  // namespace plim
