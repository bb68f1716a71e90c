#include "tests/support/file_dialog_answer.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "tests/support/wait_for.h"

namespace plim::test {

using namespace std::chrono_literals;

FileDialogAnswer::FileDialogAnswer(const wxString& path, int type) : m_path(path), m_type(type) { Register(); }

FileDialogAnswer::~FileDialogAnswer() {
    Stop();
    Unregister();
}

int FileDialogAnswer::Enter(wxDialog* dialog) {
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        // The native dialog enters twice: as a file dialog, then as a
        // dialog.
        if (files == m_files) return wxID_NONE;
        m_wildcard = files->GetWildcard();
        m_offered_folder = files->GetDirectory();
        m_offered_name = files->GetFilename();
        m_offered_type = files->GetFilterIndex();
        if (m_type >= 0) files->SetFilterIndex(m_type);
        m_files = files;
        m_typed = false;
        m_deadline = std::chrono::steady_clock::now() + test::DEFAULT_WAIT;
        Start(50);
        return wxID_NONE;
    }
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        m_messages.push_back(box->GetMessage());
        return wxID_OK;
    }
    return wxID_NONE;
}

void FileDialogAnswer::Exit(wxDialog* dialog) {
    if (dialog == m_files) {
        Stop();
        m_files = nullptr;
        m_closed = true;
    }
}

void FileDialogAnswer::Notify() {
    if (m_files == nullptr) return;
    if (std::chrono::steady_clock::now() > m_deadline) {
        // Never took the keys or refused the name: closed, so that the
        // test goes on.
        m_files->EndModal(wxID_CANCEL);
        return;
    }
    if (m_typed) return;
    if (!m_files->IsShownOnScreen()) return;
    if (!m_shown_since) m_shown_since = std::chrono::steady_clock::now();
    // The window manager gives it the keyboard a moment after it shows
    // (the native dialog doesn't tell the library).
    if (std::chrono::steady_clock::now() - *m_shown_since < 500ms) return;
    m_typed = true;
    wxUIActionSimulator simulator;
    if (m_path.empty()) {
        simulator.Char(WXK_ESCAPE);
        return;
    }
    simulator.Char('A', wxMOD_CONTROL);
    simulator.Text(m_path.utf8_str());
    simulator.Char(WXK_RETURN);
}

}  // namespace plim::test
