// The proof by counting, case by case: what one query brought, and whether
// that proves that no device unknown to the search answered it.
#include <gtest/gtest.h>

#include "model/search_rounds.h"
#include "tests/support/printers.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

constexpr int BUFFER = 425984;  // what an ordinary user gets on a stock kernel

struct ProofCase {
    const char* name;
    QueryTally tally;
    bool proves;
};

class Proof : public testing::TestWithParam<ProofCase> {};

TEST_P(Proof, HoldsOnlyWhereNoUnknownDeviceCanHaveAnswered) {
    EXPECT_EQ(SearchRounds::Proves(GetParam().tally), GetParam().proves);
}

DropCounts Socket(std::uint64_t system, std::uint64_t store = 0) { return {system, store, DropScope::SOCKET, true}; }
DropCounts SystemWide(std::uint64_t system) { return {system, 0, DropScope::SYSTEM, true}; }
DropCounts Uncounted() { return {0, 0, DropScope::SYSTEM, false}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Proof,
    testing::Values(
        // known, answered, new, datagrams, lost, refused by the list, buffer
        ProofCase{"EveryoneHeardNothingLost", {1000, 1000, 1000, 1000, Socket(0), 0, BUFFER}, true},
        ProofCase{"NothingAnswered", {0, 0, 0, 0, Socket(0), 0, BUFFER}, true},
        ProofCase{"LossesInTheFirstQuery", {980, 980, 980, 980, Socket(20), 0, BUFFER}, false},
        // The second query lost as many as the devices it did not hear,
        // which were all heard before: nobody else can have answered.
        ProofCase{"LossesOnlyOfKnownDevices", {1000, 970, 20, 970, Socket(30), 0, BUFFER}, true},
        ProofCase{"OneLossMoreThanTheKnownUnheard", {1000, 970, 20, 970, Socket(31), 0, BUFFER}, false},
        ProofCase{"RefusalsOfTheStoreCountAsLosses", {1000, 990, 0, 990, Socket(0, 11), 0, BUFFER}, false},
        ProofCase{"RefusalsOfTheFullListCountAsLosses", {1000, 1000, 0, 1000, Socket(0), 1, BUFFER}, false},
        // Datagrams that were no answers only add to what was read.
        ProofCase{"ForeignDatagramsChangeNothing", {1000, 1000, 0, 1500, Socket(0), 0, BUFFER}, true},
        // Two cards: a device heard on both is two pairs; one of them lost
        // is one known pair unheard.
        ProofCase{"ADeviceOnTwoCardsLostOnOne", {11, 10, 0, 10, Socket(1), 0, BUFFER}, true},
        // A system-wide count proves nothing about a burst that may have
        // filled the buffer unseen: the query must bring no new pair.
        ProofCase{"SystemCountLargeBurstNewDevices", {3000, 3000, 3000, 3000, SystemWide(0), 0, BUFFER}, false},
        ProofCase{"SystemCountLargeBurstNothingNew", {3000, 3000, 0, 3000, SystemWide(0), 0, BUFFER}, true},
        ProofCase{"SystemCountBurstTooSmallToFillTheBuffer", {20, 20, 20, 20, SystemWide(0), 0, BUFFER}, true},
        ProofCase{"SystemCountOtherSocketsDrops", {3000, 3000, 0, 3000, SystemWide(5), 0, BUFFER}, false},
        ProofCase{"NoCountSmallBurst", {20, 20, 20, 20, Uncounted(), 0, BUFFER}, true},
        ProofCase{"NoCountNoKnownBuffer", {20, 20, 20, 20, Uncounted(), 0, 0}, false},
        ProofCase{"NoCountConverged", {20, 20, 0, 20, Uncounted(), 0, 0}, true},
        ProofCase{"NoCountLargeBurst", {5000, 5000, 5000, 5000, Uncounted(), 0, 8 << 20}, false}),
    test::CASE_NAME);

// The quiet time is a bound, both ways: a pause just shorter than it within
// a burst concludes nothing, and a search that proved its list never asks,
// however long the clock runs.
using Clock = SearchRounds::Clock;
using namespace std::chrono_literals;
const Clock::time_point T0 = Clock::time_point{} + 1000s;

TEST(SearchRounds, APauseShorterThanTheQuietTimeIsStillTheSameBurst) {
    SearchRounds search;
    search.Started(T0);
    search.Heard({64, 64, 64, 64, Socket(3), 0, BUFFER}, T0 + 5ms);
    search.Advance(T0 + 5ms + SearchRounds::QUIET - 1ms);
    EXPECT_TRUE(search.Running());
    EXPECT_FALSE(search.AskAgain());
    search.Heard({128, 128, 128, 128, Socket(3), 0, BUFFER}, T0 + 5ms + SearchRounds::QUIET - 1ms);
    ASSERT_EQ(search.NextDeadline(), T0 + 5ms + 2 * SearchRounds::QUIET - 1ms);
    search.Heard({128, 128, 128, 128, Socket(3), 0, BUFFER}, T0 + 300ms);  // nothing new: no answer
    EXPECT_EQ(search.NextDeadline(), T0 + 5ms + 2 * SearchRounds::QUIET - 1ms);
    search.Advance(*search.NextDeadline());
    EXPECT_TRUE(search.AskAgain());

    SearchRounds quiet;
    quiet.Started(T0);
    quiet.Heard({10, 10, 10, 10, Socket(0), 0, BUFFER}, T0 + 1ms);
    for (auto at = T0; at < T0 + 60s; at += 100ms) {
        quiet.Advance(at);
        ASSERT_FALSE(quiet.AskAgain());
    }
    EXPECT_TRUE(quiet.Complete());
    EXPECT_FALSE(quiet.NextDeadline());
}

// Woken long after its deadline, the caller was held, and so may the
// receiver have been: once, it waits a further quiet time before it
// concludes; and what comes after a conclusion is weighed again.
TEST(SearchRounds, AHeldCallerWaitsOnceMoreAndLateNewsIsWeighedAgain) {
    SearchRounds search;
    search.Started(T0);
    search.Heard({100, 100, 100, 100, Socket(0), 0, BUFFER}, T0 + 10ms);
    const Clock::time_point late = T0 + 10ms + SearchRounds::QUIET + 2s;
    search.Advance(late);
    EXPECT_TRUE(search.Running());
    ASSERT_EQ(search.NextDeadline(), late + SearchRounds::QUIET);
    search.Advance(late + SearchRounds::QUIET + 5s);  // held again, nothing new: it concludes
    ASSERT_TRUE(search.Complete());

    search.Heard({100, 100, 100, 100, Socket(4), 0, BUFFER}, late + 6s);
    EXPECT_TRUE(search.Running()) << "a loss counted late is weighed";
    search.Advance(late + 6s + SearchRounds::QUIET);
    EXPECT_TRUE(search.AskAgain());
}

// This computer's own query coming back is a datagram read, no answer: the
// search still waits its first-answer time for one (a device may answer
// late, a slow system may deliver late).
TEST(SearchRounds, ItsOwnQueryComingBackIsNoAnswer) {
    SearchRounds search;
    search.Started(T0);
    search.Heard({0, 0, 0, 1, Socket(0), 0, BUFFER}, T0 + 1ms);
    EXPECT_EQ(search.NextDeadline(), T0 + SearchRounds::FIRST_ANSWER_WAIT);
    search.Advance(T0 + 1s);
    EXPECT_TRUE(search.Running());
    search.Heard({3, 3, 3, 4, Socket(0), 0, BUFFER}, T0 + 2s);
    search.Advance(T0 + 2s + SearchRounds::QUIET);
    EXPECT_TRUE(search.Complete());
}

TEST(SearchRounds, StopsAtItsBoundAndWhenARepeatCannotBeSent) {
    SearchRounds search(2);
    search.Started(T0);
    search.Heard({99, 99, 99, 99, Socket(1), 0, BUFFER}, T0 + 1ms);
    search.Advance(T0 + 1ms + SearchRounds::QUIET);
    ASSERT_TRUE(search.AskAgain());
    search.AskedAgain(T0 + 1s, true);
    search.Heard({99, 98, 0, 98, Socket(2), 0, BUFFER}, T0 + 1s + 1ms);
    search.Advance(T0 + 1s + 1ms + SearchRounds::QUIET);
    EXPECT_TRUE(search.Incomplete());
    EXPECT_EQ(search.Queries(), 2);

    SearchRounds unsent;
    unsent.Started(T0);
    unsent.Heard({9, 9, 9, 9, Socket(1), 0, BUFFER}, T0 + 1ms);
    unsent.Advance(T0 + 1ms + SearchRounds::QUIET);
    ASSERT_TRUE(unsent.AskAgain());
    unsent.AskedAgain(T0 + 1s, false);
    EXPECT_TRUE(unsent.Incomplete());
}

}  // namespace
}  // namespace plim
