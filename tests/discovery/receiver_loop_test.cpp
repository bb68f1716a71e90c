// The receiver thread's decisions, over a socket that the test scripts: when
// a receive error is told and when it is over, changed cards, the drop
// count's scope and its start, the granted buffer, reading on through a
// flood without waiting and stopping in the middle of one. No network.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "discovery/discovery_thread.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/wait_for.h"

namespace plim {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// What the scripted socket does; shared by the test and the socket.
struct Script {
    enum class Mode {
        QUIET,       // waits until something changes
        READ_FAILS,  // datagrams wait, and reading them fails
        WAIT_FAILS,  // waiting fails
        FLOOD,       // full batches without end
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::error_code bind_error;
    int granted = 0;
    std::optional<DropReading> drops;
    Mode mode = Mode::QUIET;
    std::error_code error;      // of a failing mode
    int failures_left = -1;     // in a failing mode: how many more failures (-1: no end); then QUIET
    std::size_t waiting = 0;    // datagrams waiting while QUIET
    bool cards_changed = false;
    bool woken = false;
    std::size_t waits = 0;       // Wait() calls
    std::size_t failures = 0;    // failed waits and reads
    std::size_t counter_reads = 0;
    std::uint32_t next_mark = 1;

    // Changes what the socket does, under the lock, and wakes its wait.
    template <typename Change>
    void Set(Change change) {
        {
            const std::lock_guard lock(mutex);
            change(*this);
        }
        changed.notify_all();
    }

    template <typename Value>
    Value Read(Value Script::*member) {
        const std::lock_guard lock(mutex);
        return this->*member;
    }
};

class ScriptedSocket final : public ReceiveSocket {
public:
    explicit ScriptedSocket(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    std::error_code Bind(std::uint16_t, int) override {
        const std::lock_guard lock(m_script->mutex);
        return m_script->bind_error;
    }
    int GrantedBufferBytes() const override {
        const std::lock_guard lock(m_script->mutex);
        return m_script->granted;
    }

    Event Wait(std::error_code& error) override {
        Script& script = *m_script;
        std::unique_lock lock(script.mutex);
        ++script.waits;
        for (;;) {
            if (script.woken) return Event::STOP;
            if (script.cards_changed) {
                script.cards_changed = false;
                return Event::CARDS_CHANGED;
            }
            switch (script.mode) {
                case Script::Mode::WAIT_FAILS:
                    Failed(script);
                    error = script.error;
                    return Event::FAILED;
                case Script::Mode::READ_FAILS:
                case Script::Mode::FLOOD:
                    return Event::DATAGRAMS;
                case Script::Mode::QUIET:
                    if (script.waiting > 0) return Event::DATAGRAMS;
                    break;
            }
            script.changed.wait(lock);
        }
    }

    bool WaitForStop(int milliseconds) override {
        std::unique_lock lock(m_script->mutex);
        return m_script->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                          [&] { return m_script->woken; });
    }

    Batch Read() override {
        Script& script = *m_script;
        const std::lock_guard lock(script.mutex);
        std::size_t count = 0;
        if (script.mode == Script::Mode::READ_FAILS) {
            const std::error_code error = script.error;
            Failed(script);
            return {{}, error};
        }
        if (script.mode == Script::Mode::FLOOD) {
            count = BATCH;
            // The buffer overflows meanwhile.
            if (script.drops) ++script.drops->counter;
        } else {
            count = std::min(script.waiting, BATCH);
            script.waiting -= count;
        }
        for (std::size_t i = 0; i < count; ++i) {
            m_replies[i] = test::MarkedReply(script.next_mark++);
            m_datagrams[i] = {m_replies[i], 2};
        }
        return {std::span<const Datagram>(m_datagrams.data(), count), {}};
    }

    std::optional<DropReading> DropCounter() const override {
        const std::lock_guard lock(m_script->mutex);
        ++m_script->counter_reads;
        return m_script->drops;
    }

    void Wake() override {
        m_script->Set([](Script& script) { script.woken = true; });
    }

private:
    static void Failed(Script& script) {
        ++script.failures;
        if (script.failures_left > 0 && --script.failures_left == 0) script.mode = Script::Mode::QUIET;
    }

    std::shared_ptr<Script> m_script;
    std::array<TelegramBytes, BATCH> m_replies{};
    std::array<Datagram, BATCH> m_datagrams{};
};

// What the consumer was told, notice by notice (the replies only counted:
// a flood brings millions).
struct NewsLog {
    std::mutex mutex;
    std::size_t replies = 0;
    std::vector<std::error_code> receive_errors;  // as each notice told it
    std::size_t cards_notices = 0;
    std::optional<ReceiverStart> start;
    std::vector<DropCounts> drops;  // as each notice told them

    template <typename Value>
    Value Read(Value NewsLog::*member) {
        const std::lock_guard lock(mutex);
        return this->*member;
    }
};

class ReceiverLoop : public testing::Test {
protected:
    // A receiver over the scripted socket that sends no start-up query; the
    // news taken at each notice on the receiver thread, as plim-discover does.
    DiscoveryThread& Start() {
        DiscoveryThread::Options options;
        options.send_startup_query = false;
        options.make_socket = [script = m_script](std::error_code& error) {
            error.clear();
            return std::make_unique<ScriptedSocket>(script);
        };
        m_thread = std::make_unique<DiscoveryThread>(
            [log = m_log](const std::shared_ptr<PendingReplies>& pending) {
                const ReceiverNews news = pending->Take();
                const std::lock_guard lock(log->mutex);
                log->replies += news.replies.size();
                log->receive_errors.push_back(news.receive_error);
                if (news.cards_changed) ++log->cards_notices;
                if (news.start) log->start = news.start;
                log->drops.push_back(news.drops);
            },
            options);
        m_thread->Run();
        return *m_thread;
    }

    std::error_code LastToldError() {
        const std::lock_guard lock(m_log->mutex);
        return m_log->receive_errors.empty() ? std::error_code() : m_log->receive_errors.back();
    }

    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    std::shared_ptr<NewsLog> m_log = std::make_shared<NewsLog>();
    std::unique_ptr<DiscoveryThread> m_thread;
};

struct FailureCase {
    const char* name;
    Script::Mode mode;
};

class ReceiveErrors : public ReceiverLoop, public testing::WithParamInterface<FailureCase> {};

// An error that keeps happening is told once it has lasted its time, not at
// once; the thread keeps trying without spinning meanwhile; once reading
// works again the error is gone from the news.
TEST_P(ReceiveErrors, AnErrorThatLastsIsToldAfterItsTimeAndGoneWhenReadingWorksAgain) {
    const std::error_code broken = std::make_error_code(std::errc::network_down);
    Start();
    ASSERT_TRUE(test::WaitFor("the start report", [&] { return m_log->Read(&NewsLog::start).has_value(); }));
    const Clock::time_point failing = Clock::now();
    m_script->Set([&](Script& script) {
        script.mode = GetParam().mode;
        script.error = broken;
    });
    ASSERT_TRUE(test::WaitFor("the error told", [&] { return LastToldError() == broken; }));
    const auto told_after = Clock::now() - failing;
    EXPECT_GE(told_after, DiscoveryThread::RECEIVE_ERROR_TOLD_AFTER) << "a passing failure is not told";
    const std::size_t failures = m_script->Read(&Script::failures);
    EXPECT_GE(failures, 2u) << "it kept trying";
    // 10 ms between tries: about a hundred in the second; spinning would be many thousands.
    const auto most = 2 * std::chrono::duration_cast<std::chrono::milliseconds>(told_after).count() / 10 + 10;
    EXPECT_LE(failures, static_cast<std::size_t>(most)) << "tries while failing for "
                                                         << std::chrono::duration<double>(told_after).count() << " s";

    m_script->Set([](Script& script) {
        script.mode = Script::Mode::QUIET;
        script.waiting = 3;
    });
    ASSERT_TRUE(test::WaitFor("the replies after the error",
                              [&] { return m_log->Read(&NewsLog::replies) == 3 && !LastToldError(); }));
}

INSTANTIATE_TEST_SUITE_P(ReceiverLoop, ReceiveErrors,
                         testing::Values(FailureCase{"read", Script::Mode::READ_FAILS},
                                         FailureCase{"wait", Script::Mode::WAIT_FAILS}),
                         test::CASE_NAME);

TEST_F(ReceiverLoop, AFewFailuresInARowAreNotTold) {
    Start();
    m_script->Set([](Script& script) {
        script.mode = Script::Mode::READ_FAILS;
        script.error = std::make_error_code(std::errc::no_buffer_space);
        script.failures_left = 5;  // some 50 ms
        script.waiting = 2;        // read once reading works again
    });
    ASSERT_TRUE(test::WaitFor("the replies after the failures", [&] { return m_log->Read(&NewsLog::replies) == 2; }));
    EXPECT_EQ(m_script->Read(&Script::failures), 5u);
    for (const std::error_code& error : m_log->Read(&NewsLog::receive_errors)) EXPECT_FALSE(error) << error.message();
}

TEST_F(ReceiverLoop, ChangedCardsAreToldAndTheReceiverReadsOn) {
    Start();
    m_script->Set([](Script& script) { script.cards_changed = true; });
    ASSERT_TRUE(test::WaitFor("the cards notice", [&] { return m_log->Read(&NewsLog::cards_notices) == 1; }));
    m_script->Set([](Script& script) {
        script.waiting = 1;
        script.cards_changed = true;
    });
    ASSERT_TRUE(test::WaitFor("the second cards notice and the reply", [&] {
        return m_log->Read(&NewsLog::cards_notices) == 2 && m_log->Read(&NewsLog::replies) == 1;
    }));
}

// A count of the whole system's drops starts where it was at the bind, and
// the start report carries it with the granted buffer; a socket whose
// system counts nothing says so at once.
TEST_F(ReceiverLoop, TheStartReportCarriesTheGrantedBufferAndTheDropCountFromTheBind) {
    m_script->granted = 425984;
    m_script->drops = DropReading{90000, DropScope::SYSTEM};
    Start();
    ASSERT_TRUE(test::WaitFor("the start report", [&] { return m_log->Read(&NewsLog::start).has_value(); }));
    const ReceiverStart start = *m_log->Read(&NewsLog::start);
    EXPECT_TRUE(start.Listening());
    EXPECT_EQ(start.receive_buffer_bytes, 425984);
    EXPECT_EQ(m_log->Read(&NewsLog::drops).front(), (DropCounts{0, 0, DropScope::SYSTEM, true}))
        << "what the system counted before the bind is not this receiver's";

    m_script->Set([](Script& script) {
        script.drops->counter += 7;
        script.waiting = 1;
    });
    ASSERT_TRUE(test::WaitFor("the reply with its drops", [&] {
        const auto drops = m_log->Read(&NewsLog::drops);
        return m_log->Read(&NewsLog::replies) == 1 && drops.back() == DropCounts{7, 0, DropScope::SYSTEM, true};
    }));
}

TEST_F(ReceiverLoop, ASocketWithoutADropCountSaysSoInItsStartReport) {
    Start();
    ASSERT_TRUE(test::WaitFor("the start report", [&] { return m_log->Read(&NewsLog::start).has_value(); }));
    EXPECT_FALSE(m_log->Read(&NewsLog::drops).front().counted);
}

TEST_F(ReceiverLoop, AFailedBindIsTheStartReportAndTheEnd) {
    m_script->bind_error = std::make_error_code(std::errc::permission_denied);
    Start();
    ASSERT_TRUE(test::WaitFor("the start report", [&] { return m_log->Read(&NewsLog::start).has_value(); }));
    EXPECT_EQ(m_log->Read(&NewsLog::start)->listen_error, std::errc::permission_denied);
    m_thread->Stop();
    EXPECT_EQ(m_script->Read(&Script::waits), 0u) << "nothing bound, nothing waited for";
}

// While batches come full the thread reads on without waiting again (under
// Wine each wait costs milliseconds), tells the drops as the burst goes on,
// and a stop still ends it at once.
TEST_F(ReceiverLoop, AFloodIsReadWithoutWaitingItsDropsToldMeanwhileAndAStopEndsIt) {
    m_script->drops = DropReading{0, DropScope::SOCKET};
    DiscoveryThread& thread = Start();
    ASSERT_TRUE(test::WaitFor("the receiver waiting", [&] { return m_script->Read(&Script::waits) == 1; }));
    m_script->Set([](Script& script) { script.mode = Script::Mode::FLOOD; });
    constexpr std::size_t MANY = std::size_t{64} * 1024;
    ASSERT_TRUE(test::WaitFor("a long flood read", [&] { return m_log->Read(&NewsLog::replies) >= MANY; }));
    EXPECT_EQ(m_script->Read(&Script::waits), 1u) << "no wait again while batches came full";
    const auto drops = m_log->Read(&NewsLog::drops);
    ASSERT_FALSE(drops.empty());
    EXPECT_GT(drops.back().by_system, 0u) << "drops told while the flood goes on";

    auto stopped = std::async(std::launch::async, [&] { thread.Stop(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready) << "a flood cannot delay the stop";
}

}  // namespace
}  // namespace plim
