// What the search says (model/search_status.h) in the situations the
// windows' tests show, in the current language.
#pragma once

#include <vector>

#include "model/status_message.h"

namespace plim::test {

// No device answered a query that went out.
std::vector<StatusMessage> NoAnswerMessages();

// What a search says along its queries when answers to every one of them
// are lost (`losing`: at last that devices may be missing), or to none (at
// last that a device that answered before did not answer this time).
std::vector<StatusMessage> SearchMessages(bool losing);

// Every message the search can give, each in its longest form (the largest
// counts there can be): a receiver's problems, a search that loses answers
// in every query, one that ends with devices missing that answered before,
// and a set telegram followed for its two minutes, its device answering
// with old values or not at all; each once.
std::vector<StatusMessage> EverySearchMessage();

}  // namespace plim::test
