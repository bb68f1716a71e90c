#include "bench/window_bench.h"

#include <memory>
#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

namespace plim::bench {
namespace {

class WindowBenchApp : public wxApp {
public:
    explicit WindowBenchApp(std::function<int()> measure) : m_measure(std::move(measure)) {}

    // Not the library's own: it would refuse the benchmark's options.
    bool OnInit() override {
        SetVendorName("velmor");
        SetAppName("PlimDiscoverer");
        CallAfter([this] {
            m_status = m_measure();
            ExitMainLoop();
        });
        return true;
    }
    int OnRun() override {
        wxApp::OnRun();
        return m_status;
    }

private:
    std::function<int()> m_measure;
    int m_status = 1;
};

}  // namespace

int RunWindowBench(int argc, char** argv, std::function<int()> measure) {
    wxApp::SetInstance(new WindowBenchApp(std::move(measure)));  // the library owns it from here
    return wxEntry(argc, argv);
}

void RunEventLoopUntil(const std::function<bool()>& finished, std::chrono::milliseconds every) {
    wxGUIEventLoop loop;
    // The first look may come after the loop has ended: it then does nothing.
    const auto look = std::make_shared<std::function<void()>>([&] {
        if (loop.IsRunning() && finished()) loop.Exit();
    });
    wxTimer heartbeat;
    heartbeat.Bind(wxEVT_TIMER, [&look](wxTimerEvent&) { (*look)(); });
    heartbeat.Start(static_cast<int>(every.count()));
    wxTheApp->CallAfter([look] {
        if (*look) (*look)();
    });
    loop.Run();
    heartbeat.Stop();
    *look = nullptr;
}

void Pause(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    RunEventLoopUntil([until] { return std::chrono::steady_clock::now() >= until; }, duration);
}

}  // namespace plim::bench
