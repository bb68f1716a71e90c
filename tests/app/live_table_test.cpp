// The main window with its real receiver in the lab: the device simulator,
// in a namespace of its own on the same segment, answers the window's
// start-up query, and every simulated device becomes a row; a second query
// brings every device's reply again and the rows are rebuilt, newest on top.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include "discovery/transport.h"
#include "tests/support/gui_test.h"
#include "ui/main_frame.h"

namespace plim {
namespace {

using test::WaitFor;
using namespace std::chrono_literals;

// All fields are text, because they are written to the simulator's device file and compared with
// the list's cells as they stand.
struct Device {
    std::string mac, ip, mask, gate, config_ip, host;
};

// The second device's config_ip differs from its ip, so a window that showed the wrong one of the
// two would fail. The third has no host name, and a mask and gateway of its own. NewestOnTop
// relies on the replies arriving in this order.
const std::vector<Device> DEVICES = {
    {"02:00:5E:30:00:01", "198.18.0.41", "255.255.255.0", "198.18.0.1", "198.18.0.41", "press-line-1"},
    {"02:00:5E:30:00:02", "198.18.0.42", "255.255.255.0", "198.18.0.1", "198.18.0.77", "conf-ip-differs"},
    {"02:00:5E:30:00:03", "198.18.0.43", "255.255.0.0", "198.18.0.254", "198.18.0.43", ""},
};

// A file that does not exist yet reads as an empty string, so a caller can poll for one that
// another process is still to write.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// plim-devsim in the lab's first device namespace, for at most a minute.
class Simulator {
public:
    // An early return leaves m_ready false, which the test reports through Ready().
    Simulator() {
        const char* devsim = std::getenv("PLIM_DEVSIM");
        const char* lan = std::getenv("PLIM_LAB_LAN1");
        if (devsim == nullptr || lan == nullptr) return;
        // CreateTempFileName creates a file to reserve the name; it has to go before a folder can
        // take that name.
        m_folder = wxFileName::CreateTempFileName("plim-live").ToStdString();
        wxRemoveFile(m_folder);
        wxMkdir(m_folder);
        std::ofstream devices(m_folder + "/devices");
        for (const Device& device : DEVICES) {
            // An empty host is written as "-", so that each line keeps its six fields.
            devices << device.mac << ' ' << device.ip << ' ' << device.mask << ' ' << device.gate << ' '
                    << device.config_ip << ' ' << (device.host.empty() ? "-" : device.host) << '\n';
        }
        // Flushes the list before the simulator starts; otherwise it could read a file that is
        // still partly in the stream's buffer.
        devices.close();
        const std::string command = "ip netns exec '" + std::string(lan) + "' '" + devsim + "' --devices '" +
                                    m_folder + "/devices' --seconds 60 >'" + m_folder + "/out' 2>'" + m_folder +
                                    "/err' & echo $! >'" + m_folder + "/pid'";
        // The command ends in '&', so the shell returns at once and its 0 does not show that the
        // simulator runs. Hence the wait for "ready" in its error output.
        if (std::system(command.c_str()) != 0) return;
        m_ready = static_cast<bool>(WaitFor("the simulator to be ready", [this] { return ReadFile(m_folder + "/err").find("ready") != std::string::npos; }, 10s));
    }
    // The ';' after kill lets the folder be removed even when the simulator has already ended by
    // itself.
    ~Simulator() {
        if (m_folder.empty()) return;
        const std::string pid = ReadFile(m_folder + "/pid");
        if (!pid.empty()) std::system(("kill " + pid + " 2>/dev/null; rm -rf '" + m_folder + "'").c_str());
    }
    bool Ready() const { return m_ready; }
    std::string Log() const { return ReadFile(m_folder + "/out") + ReadFile(m_folder + "/err"); }

private:
    std::string m_folder;
    bool m_ready = false;
};

std::vector<std::vector<wxString>> Rows(const wxListCtrl& list) {
    std::vector<std::vector<wxString>> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::vector<wxString> cells;
        for (int column = 0; column < NODE_COLUMNS; ++column) cells.push_back(list.GetItemText(row, column));
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::vector<wxString>> NewestOnTop() {
    std::vector<std::vector<wxString>> rows;
    for (auto device = DEVICES.rbegin(); device != DEVICES.rend(); ++device) {
        rows.push_back({device->mac, device->ip, device->mask, device->gate, device->host});
    }
    return rows;
}

// The simulator has to be ready before the window exists, or the start-up query could go out with
// nobody there to answer it.
TEST(LiveTable, EverySimulatedDeviceAnswersIntoARow) {
    test::ResetSettings();
    Simulator simulator;
    ASSERT_TRUE(simulator.Ready()) << "PLIM_DEVSIM and the lab are needed\n" << simulator.Log();

    wxWeakRef<MainFrame> frame(new MainFrame("Plim/OS Discoverer"));
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(ID_NODE_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::ShowAndWait(*frame));
    EXPECT_TRUE(WaitFor("static_cast<int>(DEVICES.size()) rows", [&] { return list->GetItemCount() == static_cast<int>(DEVICES.size()); }, 10s))
        << list->GetItemCount() << " rows\n" << simulator.Log();
    test::Settle();
    EXPECT_EQ(Rows(*list), NewestOnTop()) << "the IP column shows the used address";

    // Every device answers again: each reply is a known device's, the rows
    // are rebuilt and end in the same order.
    ASSERT_TRUE(SendQuery().Sent());
    // The row count is already full from the first answer and can't show a second one, so the
    // simulator's log is watched instead. The pause after it leaves the replies time to reach the
    // table.
    EXPECT_TRUE(WaitFor("simulator.Log().find(\"query 2 \") != std::string::npos", [&] { return simulator.Log().find("query 2 ") != std::string::npos; }, 10s));
    test::Settle(500ms);
    EXPECT_EQ(Rows(*list), NewestOnTop());

    // Destroy only schedules the deletion of a top-level window; the weak reference turns null
    // once the event loop has carried it out.
    frame->Destroy();
    EXPECT_TRUE(WaitFor("the window to be gone", [&] { return !frame; }));
    test::ResetSettings();
}

}  // namespace
}  // namespace plim
