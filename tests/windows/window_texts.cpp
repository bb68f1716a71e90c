// What a person reads in the windows of another program, for the window
// tests under Wine: every top-level window with the given title, its
// process, and the text of each of its visible controls, in UTF-8, one line
// each (a wrapped text's lines joined by spaces), with the control's top
// left corner on the screen (which is the X screen's under Wine) and its
// size:
//   window PID
//   CLASS<TAB>TEXT<TAB>LEFT<TAB>TOP<TAB>WIDTH<TAB>HEIGHT
// (A status bar's text is that of its first part.) Exit status 1 when no
// such window is there.
//   window_texts.exe TITLE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring TextOf(HWND window) {
    // Asked of the other process by a message, which the system carries over.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto got = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<Search*>(search_address);
    if (IsWindowVisible(window) && TextOf(window) == search.title) search.found.push_back(window);
    return TRUE;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    if (!IsWindowVisible(child)) return TRUE;
    std::string text = Utf8(TextOf(child));
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    std::erase(text, '\r');
    RECT control{};
    GetWindowRect(child, &control);
    std::printf("%s\t%s\t%ld\t%ld\t%ld\t%ld\n", Utf8(ClassOf(child)).c_str(), text.c_str(),
                static_cast<long>(control.left), static_cast<long>(control.top),
                static_cast<long>(control.right - control.left), static_cast<long>(control.bottom - control.top));
    return TRUE;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) {
        std::fprintf(stderr, "usage: window_texts.exe TITLE\n");
        return 2;
    }
    Search search{arguments[1], {}};
    LocalFree(arguments);
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    for (const HWND window : search.found) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        std::printf("window %lu\n", static_cast<unsigned long>(pid));
        EnumChildWindows(window, PrintChild, 0);
    }
    std::fflush(stdout);
    return search.found.empty() ? 1 : 0;
}
