#include "ui/telegram_event.h"

namespace plim {

wxDEFINE_EVENT(EVT_TELEGRAMS, TelegramEvent);

TelegramEvent::TelegramEvent(std::shared_ptr<PendingReplies> pending)
    : wxThreadEvent(EVT_TELEGRAMS), m_pending(std::move(pending)) {}

ReceiverNews TelegramEvent::Take(std::vector<ReceivedReply> spare) {
    if (!m_pending) return {};
    return m_pending->Take(std::move(spare));
}

DiscoveryThread::Notify QueueTelegramsTo(wxEvtHandler* target) {
    // wxQueueEvent takes ownership of the event; the analyzer can't see that.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    return [target](const std::shared_ptr<PendingReplies>& pending) {
        wxQueueEvent(target, new TelegramEvent(pending));
    };
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

}  // namespace plim
