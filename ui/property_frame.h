// The setup window: a top-level frame that hosts one device's setup editor.
#pragma once

#include <functional>

#include <wx/frame.h>

#include "discovery/telegram.h"
#include "ui/node_info.h"

namespace plim {

// How the setup editor broadcasts: a telegram, or a query when given none.
using TelegramSender = std::function<bool(const TelegramBytes* telegram)>;

class PropertyFrame;

// Builds the editor and its window for `node` (a child of `parent`, titled
// with the node's host name) and shows it.
PropertyFrame* OpenNodeSetup(wxWindow* parent, NodeRecord node, TelegramSender send);

}  // namespace plim
