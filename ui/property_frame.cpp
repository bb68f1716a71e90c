// Placeholder until the setup window lands; opens nothing.
#include "ui/property_frame.h"

namespace plim {
PropertyFrame* OpenNodeSetup(wxWindow*, NodeRecord, TelegramSender) { return nullptr; }
}  // namespace plim
