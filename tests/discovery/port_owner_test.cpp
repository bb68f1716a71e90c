// Finding the program that holds a UDP port, on a made-up /proc tree: the
// socket found through /proc/net/udp or udp6 and a process's open files,
// another user's process left nameless, no socket at all.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "discovery/platform_linux.h"
#include "tests/support/temporary_file.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

const char* const HEADINGS =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n";

class FakeProc {
public:
    FakeProc() {
        fs::create_directories(m_root.Path() / "net");
        m_root.Write("net/udp", HEADINGS);
        m_root.Write("net/udp6", HEADINGS);
    }

    void Socket(const char* table, const std::string& local, const std::string& inode) {
        std::ofstream(m_root.Path() / "net" / table, std::ios::app)
            << "  193: " << local << " 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 "
            << inode << " 2 0000000000000000 0\n";
    }
    // A process whose open file `fd` is the socket `inode`; without `readable`
    // its fd folder can't be listed, as with another user's process.
    void Process(int pid, const std::string& name, const std::string& inode, bool readable = true) {
        const fs::path folder = m_root.Path() / std::to_string(pid);
        fs::create_directories(folder / "fd");
        m_root.Write(std::to_string(pid) + "/comm", name + "\n");
        fs::create_symlink("/dev/null", folder / "fd" / "0");
        fs::create_symlink("socket:[" + inode + "]", folder / "fd" / "7");
        if (!readable) fs::remove_all(folder / "fd");
    }
    std::string Root() const { return m_root.Path().string(); }

private:
    test::TemporaryFolder m_root;
};

TEST(PortOwner, NamesTheProcessWhoseSocketIsBoundToThePort) {
    FakeProc proc;
    proc.Socket("udp", "00000000:0044", "111");  // port 68, someone else
    proc.Socket("udp", "00000000:2AF7", "222");  // port 10999
    proc.Process(300, "dhclient", "111");
    proc.Process(4711, "plim-devsim", "222");
    const PortOwner owner = FindUdpPortOwner(10999, proc.Root());
    EXPECT_TRUE(owner.held);
    EXPECT_EQ(owner.program, "plim-devsim");
    EXPECT_EQ(owner.pid, 4711);
}

TEST(PortOwner, FindsAnIpv6SocketOnThePortToo) {
    FakeProc proc;
    proc.Socket("udp6", "00000000000000000000000000000000:2AF7", "333");
    proc.Process(52, "socat", "333");
    const PortOwner owner = FindUdpPortOwner(10999, proc.Root());
    EXPECT_TRUE(owner.held);
    EXPECT_EQ(owner.program, "socat");
}

TEST(PortOwner, AnotherUsersProgramHoldsThePortNamelessly) {
    FakeProc proc;
    proc.Socket("udp", "0100007F:2AF7", "444");
    proc.Process(99, "secret", "444", false);
    const PortOwner owner = FindUdpPortOwner(10999, proc.Root());
    EXPECT_TRUE(owner.held);
    EXPECT_EQ(owner.program, "");
    EXPECT_EQ(owner.pid, 0);
}

TEST(PortOwner, NothingOnThePortIsNoOwner) {
    FakeProc proc;
    proc.Socket("udp", "00000000:2AF8", "555");  // 11000
    proc.Process(12, "other", "555");
    EXPECT_FALSE(FindUdpPortOwner(10999, proc.Root()).held);
    EXPECT_FALSE(FindUdpPortOwner(10999, proc.Root() + "/missing").held);
}

}  // namespace
}  // namespace plim
