/*
 * Runs the search for devices from the query to the status texts. SendQuery sends a query and
 * resets what is counted for it, Take feeds the receiver's news into the node list, the rounds and
 * the follow-up, and Step lets time pass and sends the next query when one is due.
 * ReceiverStarting hands over the pending replies that Advance then takes, and Take starts a
 * search itself once the receiver listens. NextDeadline tells when time alone will change
 * something, so Advance has to be called by then. Messages, Summary and Explain only read this
 * state and word it.
 */
#include "model/search.h"

#include <algorithm>
#include <utility>

#include "model/address_numbers.h"
#include "model/device_flags.h"
#include "model/translatable.h"

namespace plim {
namespace {

std::vector<InterfaceAddress> SystemCards() {
    std::error_code unlisted;  // then no card is known
    return ListInterfaceAddresses(unlisted);
}

// One (device, card) pair: the MAC's 48 bits and the card's index.
std::uint64_t PairKey(const ReceivedReply& reply) {
    // The MAC ends up above the low 16 bits, which take the card: MAC 00:00:00:00:01:02 on card 3
    // gives 0x0000000001020003. The same device heard on two cards thus makes two pairs.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < MAC_SIZE; ++i) key = key << 8 | reply.telegram[MAC_OFFSET + i];
    return key << 16 ^ reply.interface_index;
}

bool CanSearch(const InterfaceAddress& card) {
    return card.up && card.broadcast && !card.loopback && card.index != 0 && card.address != 0;
}

StatusMessage Manual(std::string text, StatusMessage::Kind kind, const char* section) {
    return {std::move(text), kind, StatusMessage::Action::READ_MANUAL, section};
}

}  // namespace

Search::Search(NodeList& nodes, DeviceSender send) : Search(nodes, std::move(send), Options{}) {}

// m_rounds and m_follow_up read m_options, as options has been moved from by then. Members are
// initialised in the order the class declares them, so m_options has to be declared ahead of both.
Search::Search(NodeList& nodes, DeviceSender send, Options options)
    : m_nodes(nodes),
      m_send(std::move(send)),
      m_options(std::move(options)),
      m_rounds(m_options.max_queries),
      m_follow_up(m_options.follow_up_answer_wait, m_options.follow_up_longest) {
    if (!m_options.cards) m_options.cards = SystemCards;
    LookAtCards();
}

void Search::ReceiverStarting(std::shared_ptr<PendingReplies> pending) {
    m_pending = std::move(pending);
    m_receiver = Receiver::STARTING;
    m_receiver_detail.clear();
    m_receive_error.clear();
}

void Search::LookAtCards() {
    m_cards = m_options.cards();
    m_nodes.SetSubnets(LocalSubnets(m_cards));
}

bool Search::CardCameUp(const std::vector<InterfaceAddress>& before) const {
    for (const InterfaceAddress& card : m_cards) {
        if (!CanSearch(card) || !card.running) continue;
        const bool was_up = std::any_of(before.begin(), before.end(), [&](const InterfaceAddress& old) {
            return old.index == card.index && old.address == card.address && CanSearch(old) && old.running;
        });
        if (!was_up) return true;
    }
    return false;
}

SendResult Search::SendQuery(Query query, const Now& now) {
    // Marked before sending: an answer may arrive before the send returns, and would then fall
    // ahead of the mark.
    if (m_pending) m_pending->MarkQuery();
    const SendResult result = m_send.query();
    // Cards may have come or gone since the last query.
    LookAtCards();
    m_last_query = result;
    const bool sent = result.Sent();
    switch (query) {
        case Query::SEARCH:
            // A new search starts afresh with its pairs, the arrival mark that tells its answers
            // from older ones, and the not answering flags. A repeat keeps all three, as it adds
            // to the same search.
            m_pairs.clear();
            m_search_mark = m_nodes.ArrivalMark();
            m_search_wall = now.wall;
            m_nodes.MarkNotAnsweringBefore(std::nullopt);
            if (sent) {
                m_rounds.Started(now.at);
            } else {
                m_rounds.Close();
            }
            break;
        case Query::REPEAT: m_rounds.AskedAgain(now.at, sent); break;
        case Query::FOLLOW_UP: break;
    }
    // Asked only after the rounds have been told of this query. Answers to a follow-up aren't
    // counted into the search's pairs.
    m_counting = query != Query::FOLLOW_UP && m_rounds.Running();
    m_answered_pairs = 0;
    m_new_pairs = 0;
    m_lost = {};
    m_datagrams = 0;
    // The node list keeps a running count of refusals; Tally subtracts this one to get those since
    // the query, e.g. 7 then less 5 here gives 2.
    m_refused_at_query = m_nodes.Refused();
    // A device answers each query anew: what it said before may have changed.
    m_query_answers.clear();
    if (query == Query::SEARCH) m_nodes.ClearMacConflicts();
    // The resets above hold for a failed query too, but only a sent one starts the wait for an
    // answer. That wait counts from the first unanswered query: sent at 0 s and again at 2 s, it
    // still runs from 0 s.
    if (!sent) return result;
    m_follow_up.QuerySent(now.at);
    m_last_query_wall = now.wall;
    // A hint already shown stays while the new query is not answered either.
    if (!m_unanswered_since) m_unanswered_since = now.at;
    return result;
}

SendResult Search::SearchAgain(const Now& now) { return SendQuery(Query::SEARCH, now); }

void Search::RowsEmptied() {
    m_rounds.Close();
    m_counting = false;
    m_follow_up.Forget();
}

// Drops the device's answers to the last query, since CompareAnswer would otherwise take its old
// and new settings for a conflict over one MAC. A send that failed is still passed to the
// follow-up, with Sent() false; one whose card is gone isn't.
SendResult Search::SendSet(const TelegramBytes& set_telegram, unsigned card, const Now& now) {
    const SendResult result = m_send.set(set_telegram, card);
    // Its device may answer with other settings from now on.
    m_query_answers.erase(MacNumber(set_telegram));
    // Refused before sending: nothing to follow.
    if (result.outcome != SendResult::Outcome::CARD_GONE) m_follow_up.SetTelegramSent(set_telegram, result.Sent(), now.at);
    return result;
}

// Counts a pair once per query, however often it answers. If A and B answer query 1, and A twice
// and C once answer query 2, the second tally has 2 answered pairs, 1 new and 3 in all.
void Search::Count(const ReceivedReply& reply) {
    const int query = m_rounds.Queries();
    const auto [pair, is_new] = m_pairs.try_emplace(PairKey(reply), Heard{query, query});
    if (is_new) {
        ++m_answered_pairs;
        ++m_new_pairs;
    } else if (pair->second.last != query) {
        pair->second.last = query;
        ++m_answered_pairs;
    }
}

// Compares a reply with the device's other answers since the last query; settings that differ mark
// its MAC as in conflict. The same settings on cards 2 and 3 are kept as two answers without a
// conflict. If the limit leaves room, a third answer with another address then marks one, and all
// three are passed on.
void Search::CompareAnswer(const NodeRecord& record) {
    const auto [entry, first] = m_query_answers.try_emplace(MacNumber(record->telegram), QueryAnswers{record, {}});
    if (first) return;
    QueryAnswers& answers = entry->second;
    const auto same = [&record](const NodeRecord& other) {
        return other->interface_index == record->interface_index && SameSettings(*other, *record);
    };
    // A repeat, or the answer through another card that the query has heard already.
    if (same(answers.first) || std::any_of(answers.more.begin(), answers.more.end(), same)) return;
    // The answer in first counts as well, hence the 1: first and more together stay within
    // MAX_MAC_ANSWERS, and further answers are dropped.
    if (answers.more.size() + 1 >= NodeList::MAX_MAC_ANSWERS) return;
    answers.more.push_back(record);
    const auto other_settings = [&record](const NodeRecord& other) { return !SameSettings(*other, *record); };
    if (other_settings(answers.first) || std::any_of(answers.more.begin(), answers.more.end(), other_settings)) {
        std::vector<NodeRecord> all = {answers.first};
        all.insert(all.end(), answers.more.begin(), answers.more.end());
        m_nodes.MarkMacConflict(all);
    }
}

// A known conflict is answered from the node list, as a repeat or follow-up query doesn't clear it
// there, while m_query_answers is emptied by every query. Otherwise the result is empty for a
// device that isn't listed or hasn't been heard since the last query.
std::vector<NodeRecord> Search::AnswersOf(const std::string& mac) const {
    if (m_nodes.MacSettings(mac) > 1) return m_nodes.MacAnswers(mac);
    const NodeRecord listed = m_nodes.Find(mac);
    if (!listed) return {};
    const auto found = m_query_answers.find(MacNumber(listed->telegram));
    if (found == m_query_answers.end()) return {};
    std::vector<NodeRecord> answers = {found->second.first};
    answers.insert(answers.end(), found->second.more.begin(), found->second.more.end());
    return answers;
}

QueryTally Search::Tally() const {
    return {m_pairs.size(), m_answered_pairs, m_new_pairs, m_datagrams, m_lost, m_nodes.Refused() - m_refused_at_query,
            m_receive_buffer_bytes};
}

// Works in a fixed order: the receiver's state first, then the cards, then the replies, and Step
// last, so that it decides on the next query with these replies already counted.
Search::Changes Search::Take(ReceiverNews news, const Now& now) {
    Changes changes;
    if (news.start) {
        const ReceiverStart& start = *news.start;
        m_receive_buffer_bytes = start.receive_buffer_bytes;
        if (start.Listening()) {
            m_receiver = Receiver::LISTENING;
            m_receiver_detail.clear();
        } else if (IsAddressInUse(start.listen_error)) {
            m_receiver = Receiver::PORT_TAKEN;
            // Left empty when the program isn't known; Messages and ReceiverProblem then choose a
            // text that names none.
            m_receiver_detail = start.owner.program.empty()
                                    ? std::string()
                                    : FilledIn(TranslatedNow("%s (process %s)"),
                                               {start.owner.program, std::to_string(start.owner.pid)});
        } else {
            m_receiver = Receiver::CANNOT_LISTEN;
            m_receiver_detail = ErrorText(start.listen_error);
        }
    }
    // Taken over even when empty, so the message goes once the news brings no error.
    m_receive_error = news.receive_error;
    if (news.cards_changed) {
        const std::vector<InterfaceAddress> before = std::move(m_cards);
        LookAtCards();
        // A cable plugged in after the start: its devices are listed
        // without a key pressed (rows kept).
        if (Listening() && m_last_query && CardCameUp(before)) SearchAgain(now);
    }
    // Listening at last: the first query, sent only now so that its answers
    // cannot come before the receiver reads.
    if (news.start && Listening()) SearchAgain(now);

    for (const ReceivedReply& reply : news.replies) {
        const auto record = std::make_shared<const NodeInfo>(reply.telegram, reply.interface_index, now.wall);
        switch (m_nodes.Apply(record)) {
            case NodeList::Change::ROW_ON_TOP:
                changes.rows = true;
                CompareAnswer(record);
                break;
            case NodeList::Change::REBUILT:
                changes.rows = changes.rebuilt = true;
                CompareAnswer(record);
                break;
            // A refused reply changes no rows and isn't compared, but the follow-up still gets it
            // and the tally still counts it.
            case NodeList::Change::REFUSED: break;
        }
        m_follow_up.ReplyArrived(reply.telegram, now.at);
        if (m_counting) Count(reply);
    }
    // Any reply ends the wait, a refused one too: something got through.
    if (!news.replies.empty()) {
        m_unanswered_since.reset();
        m_no_answer = false;
    }
    // Set before Tally() below, which passes both on to the rounds.
    m_lost = news.drops;
    m_datagrams = news.datagrams;
    if (m_counting) m_rounds.Heard(Tally(), now.at);
    // Handed back at the next Advance, so that the vector's memory can be used again.
    m_spare = std::move(news.replies);
    Step(now, changes);
    return changes;
}

Search::Changes Search::Advance(const Now& now) {
    if (m_pending) return Take(m_pending->Take(std::move(m_spare)), now);
    Changes changes;
    Step(now, changes);
    return changes;
}

void Search::Step(const Now& now, Changes& changes) {
    if (m_unanswered_since && now.at >= *m_unanswered_since + ANSWER_WAIT) m_no_answer = true;
    // Read before the rounds move on, so that the end of a search is seen in the step where it
    // happens and the silent devices are flagged then.
    const bool was_running = m_rounds.Running();
    m_rounds.Advance(now.at);
    m_follow_up.Advance(now.at);
    if (m_rounds.AskAgain()) {
        SendQuery(Query::REPEAT, now);
    } else if (!m_rounds.Running() && m_follow_up.QueryDue()) {
        // The search's queries serve the follow-up too.
        SendQuery(Query::FOLLOW_UP, now);
    }
    if (was_running && m_rounds.Ended()) {
        m_nodes.MarkNotAnsweringBefore(m_search_mark);
        changes.rows = true;  // their flags
    }
}

// The earliest of three waits, or none when nothing is due. The wait for a first answer is left
// out once m_no_answer is set: its time has passed, and it would be returned as due again and
// again.
std::optional<Search::Clock::time_point> Search::NextDeadline() const {
    std::optional<Clock::time_point> next;
    const auto earliest = [&next](std::optional<Clock::time_point> at) {
        if (at) next = next ? std::min(*next, *at) : *at;
    };
    if (m_unanswered_since && !m_no_answer) earliest(*m_unanswered_since + ANSWER_WAIT);
    earliest(m_rounds.NextDeadline());
    earliest(m_follow_up.NextDeadline());
    return next;
}

// Stays 0 until a query has gone out; after that it covers the devices heard since the last search
// began, its repeats included.
std::size_t Search::Answered() const {
    return m_last_query_wall ? m_nodes.DevicesSince(m_search_mark) : 0;
}

std::string Search::CardName(unsigned index) const {
    for (const InterfaceAddress& card : m_cards) {
        if (card.index == index) return card.name;
    }
    return {};
}

std::string Search::ReceiverProblem() const {
    switch (m_receiver) {
        case Receiver::PORT_TAKEN:
            return m_receiver_detail.empty()
                       ? TranslatedNow("UDP port 10999 is in use by another program (a running Plim/OS Discoverer?); "
                                       "close it and try again")
                       : FilledIn(TranslatedNow("UDP port 10999 is in use by another program, %s; close it and try again"),
                                  {m_receiver_detail});
        case Receiver::CANNOT_LISTEN:
            return FilledIn(TranslatedNow("cannot listen on UDP port 10999: %s"), {m_receiver_detail});
        case Receiver::STARTING:
        case Receiver::LISTENING: break;
    }
    return {};
}

std::vector<StatusMessage> Search::CardMessages() const {
    using Kind = StatusMessage::Kind;
    std::vector<StatusMessage> messages;
    for (const InterfaceAddress& card : m_cards) {
        if (!card.up || !card.broadcast || card.loopback || card.running) continue;
        // One message a card, even if the list holds it several times, e.g. with two addresses.
        // The colon keeps eth1 apart from eth10, and a translation has to start with the name and
        // the colon for this to match.
        const bool named = std::any_of(messages.begin(), messages.end(), [&](const StatusMessage& message) {
            return message.text.rfind(card.name + ":", 0) == 0;
        });
        if (named) continue;
        messages.push_back(Manual(FilledIn(TranslatedNow("%s: no cable connected"), {card.name}), Kind::PROBLEM,
                                  "no-network-card"));
    }
    return messages;
}

// Goes from what hinders the search to how it went and what the follow-up reports. The firewall
// hint comes last, and only if no known trouble explains the silence.
std::vector<StatusMessage> Search::Messages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    const bool windows = m_options.system == System::WINDOWS;
    std::vector<StatusMessage> messages;
    switch (m_receiver) {
        case Receiver::PORT_TAKEN:
            if (!m_receiver_detail.empty()) {
                messages.push_back({FilledIn(TranslatedNow("Not listening: UDP port 10999 is in use by another program, "
                                                           "%s; close it, then press F5"),
                                             {m_receiver_detail}),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            } else if (windows) {
                messages.push_back({TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                  "(netstat -ano -p UDP names its process); close it, then press F5"),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            } else {
                messages.push_back({TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                  "(sudo ss -ulpn 'sport = :10999' names it); close it, then press F5"),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            }
            break;
        case Receiver::CANNOT_LISTEN:
            messages.push_back(
                {FilledIn(TranslatedNow("Not listening: UDP port 10999 cannot be opened (%s); F5 tries again"),
                          {m_receiver_detail}),
                 Kind::PROBLEM, Action::SEARCH_AGAIN});
            break;
        case Receiver::STARTING:
        case Receiver::LISTENING: break;
    }
    if (m_receive_error) {
        messages.push_back({FilledIn(TranslatedNow("Receiving fails: %s; answers may be missing"),
                                     {ErrorText(m_receive_error)}),
                            Kind::PROBLEM, Action::NONE});
    }
    // A card that comes up is searched through at once, which ends this.
    if (m_last_query && m_last_query->outcome == SendResult::Outcome::NO_CARD) {
        messages.push_back({TranslatedNow("Query not sent: no network card is up"), Kind::PROBLEM, Action::SEARCH_AGAIN});
    } else if (m_last_query && m_last_query->outcome == SendResult::Outcome::FAILED) {
        messages.push_back({TranslatedNow("Query not sent: sending failed on every network card"), Kind::PROBLEM,
                            Action::SEARCH_AGAIN});
    }
    // A card without a cable explains an empty list; beside devices that
    // answer on another card, it is no news.
    const std::vector<StatusMessage> cables = CardMessages();
    // Counts rows hidden by a filter too, so a filter that matches nothing doesn't bring up the
    // cable messages.
    const bool empty = m_nodes.UnfilteredRowCount() == 0;
    if (empty) messages.insert(messages.end(), cables.begin(), cables.end());

    if (m_nodes.Refused() > 0 && m_nodes.DeviceCount() >= m_nodes.Limit()) {
        messages.push_back({FilledIn(TranslatedNow("The list is full: %s devices; further devices are not listed"),
                                     {std::to_string(m_nodes.Limit())}),
                            Kind::WARNING, Action::NONE});
    }

    // A repeat that is due but not sent yet counts already: one query sent and AskAgain() true
    // shows as 2.
    if (m_rounds.Running() && m_rounds.Queries() + (m_rounds.AskAgain() ? 1 : 0) > 1) {
        const int query = m_rounds.Queries() + (m_rounds.AskAgain() ? 1 : 0);
        messages.push_back({FilledIn(TranslatedNow("Answers were lost: asking again (%s of %s)…"),
                                     {std::to_string(query), std::to_string(m_rounds.MaxQueries())}),
                            Kind::PROGRESS, Action::NONE, {}, true});
    } else if (m_rounds.Complete() && Answered() > 0) {
        const std::size_t answered = Answered();
        messages.push_back({FilledIn(TranslatedNowPlural("%s device answered", "All %s devices answered", answered),
                                     {std::to_string(answered)}),
                            Kind::DONE, Action::NONE, {}, true});
    } else if (m_rounds.Incomplete()) {
        const auto queries = static_cast<std::uint64_t>(m_rounds.Queries());
        // The last tally chooses the wording: lost answers are named if it has any, otherwise that
        // the queries kept finding new devices.
        const bool lost = m_rounds.LastTally().Lost() > 0;
        messages.push_back(Manual(
            lost ? FilledIn(TranslatedNowPlural("Some devices may still be missing: answers were lost in %s query — see "
                                                "the manual, \"Many devices\"",
                                                "Some devices may still be missing: answers were lost in each of %s "
                                                "queries — see the manual, \"Many devices\"",
                                                queries),
                            {std::to_string(queries)})
                 : FilledIn(TranslatedNowPlural("Some devices may still be missing: %s query brought devices not heard "
                                                "before — see the manual, \"Many devices\"",
                                                "Some devices may still be missing: each of %s queries brought devices "
                                                "not heard before — see the manual, \"Many devices\"",
                                                queries),
                            {std::to_string(queries)}),
            Kind::WARNING, "many-devices"));
    }
    if (const std::size_t silent = m_nodes.NotAnsweringRows(); silent > 0 && !m_rounds.Running()) {
        messages.push_back({FilledIn(TranslatedNowPlural("%s device listed earlier did not answer this time",
                                                         "%s devices listed earlier did not answer this time", silent),
                                     {std::to_string(silent)}),
                            Kind::WARNING, Action::SHOW_NOT_ANSWERING});
    }
    for (StatusMessage& message : m_follow_up.Messages()) messages.push_back(std::move(message));

    // Not listening, not sending or no cable explains the silence better
    // than a firewall.
    const bool explained = m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN ||
                           (m_last_query && !m_last_query->Sent()) || !cables.empty() || m_receive_error;
    if (m_no_answer && !explained) {
        messages.push_back(
            windows ? Manual(TranslatedNow("No answer within 3 s: Windows Defender Firewall may block incoming UDP port "
                                           "10999 (see the manual, \"Firewall\")"),
                             Kind::WARNING, "firewall-windows")
                    : Manual(TranslatedNow("No answer within 3 s: a firewall may drop incoming UDP port 10999 (see the "
                                           "manual, \"Firewall\")"),
                             Kind::WARNING, "firewall-linux"));
    }
    return messages;
}

// Under a filter the plural follows all, not shown: one row of 40 reads "1 of 40 devices" in
// English, while a single unfiltered row reads "1 device".
std::string Search::Summary(std::size_t shown, std::size_t all) const {
    const std::string count = std::to_string(shown);
    std::string summary =
        shown != all ? FilledIn(TranslatedNowPlural("%s of %s device", "%s of %s devices", all), {count, std::to_string(all)})
                     : FilledIn(TranslatedNowPlural("%s device", "%s devices", shown), {count});
    if (const std::size_t silent = m_nodes.NotAnsweringRows(); silent > 0) {
        summary += " · " + FilledIn(TranslatedNowPlural("%s not answering", "%s not answering", silent),
                                    {std::to_string(silent)});
    }
    summary += " · ";
    summary += m_last_query_wall ? FilledIn(TranslatedNow("last query %s"), {TimeOfDay(*m_last_query_wall)})
                                 : TranslatedNow("no query sent");
    return summary;
}

std::vector<std::string> Search::Explain(std::size_t row) const {
    const NodeRecord& record = m_nodes.RowRecord(row);
    std::vector<std::string> texts = ExplainFlags(m_nodes, *record, m_nodes.RowFlags(row), {m_search_wall});
    // Two senders: every card that one of them answered on.
    std::vector<unsigned> indexes = {record->interface_index};
    // The row's own card stands first and each further card is added once: conflicting answers on
    // eth0 and wlan0 give "Answered on eth0, wlan0".
    for (const NodeRecord& answer : m_nodes.MacAnswers(record->mac)) {
        if (std::find(indexes.begin(), indexes.end(), answer->interface_index) == indexes.end()) {
            indexes.push_back(answer->interface_index);
        }
    }
    std::string cards;
    for (const unsigned index : indexes) {
        const std::string card = CardName(index);
        // The card may have gone since the answer. One without a name is left out, and if none is
        // left, so is the whole line.
        if (card.empty()) continue;
        if (!cards.empty()) cards += ", ";
        cards += card;
    }
    if (!cards.empty()) texts.push_back(FilledIn(TranslatedNow("Answered on %s"), {cards}));
    return texts;
}

}  // namespace plim
