// A stand-in for Windows' netsh.exe, for the installer's test under Wine
// (whose own netsh accepts firewall rules and keeps none): notes each
// command line it is given, in UTF-8, one a line, in the file that
// PLIM_NETSH_LOG names, and says "Ok." as netsh does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    const wchar_t* line = GetCommandLineW();
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
    if (const char* log = std::getenv("PLIM_NETSH_LOG")) {
        if (FILE* file = std::fopen(log, "ab")) {
            std::fprintf(file, "%s\n", text.c_str());
            std::fclose(file);
        }
    }
    std::printf("Ok.\n");
    return 0;
}
