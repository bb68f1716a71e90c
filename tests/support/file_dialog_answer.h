// Answers the real file dialog as a person would: the type picked from its
// list, then, once it has the keyboard, the whole name replaced by the path
// typed and Enter (Escape for no path); closed after a while if it never
// took them. Message boxes are recorded without being shown.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxFileDialog;

namespace plim::test {

class FileDialogAnswer : public wxModalDialogHook, public wxTimer {
public:
    // `type`: the index in the dialog's list of types to pick, -1 as offered.
    FileDialogAnswer(const wxString& path, int type);
    ~FileDialogAnswer() override;
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    void Notify() override;

    wxString m_path;
    int m_type;
    wxString m_wildcard;
    // What the dialog offered before it was answered.
    wxString m_offered_folder;
    wxString m_offered_name;
    int m_offered_type = -1;
    bool m_closed = false;
    std::vector<wxString> m_messages;

private:
    wxFileDialog* m_files = nullptr;
    bool m_typed = false;
    std::optional<std::chrono::steady_clock::time_point> m_shown_since;
    std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace plim::test
