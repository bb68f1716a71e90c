#include "ui/telegram_event.h"

namespace plim {

TelegramEvent::TelegramEvent(std::vector<TelegramBytes> replies, DeliveryReceipt receipt)
    : wxCommandEvent(wxEVT_MENU, ID_TELEGRAM), m_replies(std::move(replies)), m_receipt(std::move(receipt)) {}

DiscoveryThread::PacedDeliver QueueTelegramsTo(wxEvtHandler* target) {
    // wxQueueEvent takes ownership of the event; the analyzer can't see that.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    return [target](std::vector<TelegramBytes>&& replies, DeliveryReceipt receipt) {
        wxQueueEvent(target, new TelegramEvent(std::move(replies), std::move(receipt)));
    };
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

}  // namespace plim
