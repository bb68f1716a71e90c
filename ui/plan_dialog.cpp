#include "ui/plan_dialog.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <variant>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "model/address_range.h"
#include "model/change_check.h"
#include "model/plan_file.h"
#include "model/plan_preview.h"

namespace plim {
namespace {

// Every line has an image, a blank one for a line without problems, so that
// the texts line up.
enum PreviewImage { IMAGE_NONE, IMAGE_PROBLEM, IMAGE_WARNING };

// One line of the preview: a device of the plan, or a wrong line of the file.
struct PreviewLine {
    std::size_t line = 0;
    wxString mac;
    wxString host;
    wxString change;
    wxString problems;
    int image = IMAGE_NONE;
};

wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

std::vector<PreviewLine> LinesOf(const Plan& plan) {
    std::vector<PreviewLine> lines;
    for (const PlanLineProblem& wrong : plan.wrong_lines) {
        lines.push_back({wrong.line, {}, {}, {}, Utf8(DescribeLineProblem(wrong)), IMAGE_PROBLEM});
    }
    for (const PreviewItem& item : PreviewItems(plan)) {
        PreviewLine line{item.line, Utf8(item.mac), Utf8(item.host), Utf8(item.change), {}, IMAGE_NONE};
        if (item.planned != nullptr) {
            for (const ChangeProblem& problem : item.planned->problems) {
                if (!line.problems.empty()) line.problems += "; ";
                line.problems += Utf8(problem.text);
                if (problem.Blocks()) {
                    line.image = IMAGE_PROBLEM;
                } else if (line.image == IMAGE_NONE) {
                    line.image = IMAGE_WARNING;
                }
            }
        }
        lines.push_back(std::move(line));
    }
    // The file's order; a range keeps the order it was assigned in.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PreviewLine& a, const PreviewLine& b) { return a.line < b.line; });
    return lines;
}

}  // namespace

// The plan's lines, old → new, each problem beside its device.
class PreviewList : public wxListCtrl {
public:
    PreviewList(wxWindow* parent, bool with_lines)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxSUNKEN_BORDER, wxDefaultValidator, "preview"),
          m_with_lines(with_lines) {
        const wxSize size(16, 16);
        auto images = std::make_unique<wxImageList>(size.x, size.y, true, 3);
        wxImage blank(size);
        blank.InitAlpha();
        std::fill_n(blank.GetAlpha(), size.x * size.y, wxIMAGE_ALPHA_TRANSPARENT);
        images->Add(wxBitmap(blank));
        images->Add(wxArtProvider::GetBitmap(wxART_ERROR, wxART_LIST, size));
        images->Add(wxArtProvider::GetBitmap(wxART_WARNING, wxART_LIST, size));
        AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
        int column = 0;
        if (m_with_lines) InsertColumn(column++, _("Line"), wxLIST_FORMAT_RIGHT, FromDIP(60));
        InsertColumn(column++, _("MAC"), wxLIST_FORMAT_LEFT, FromDIP(150));
        InsertColumn(column++, _("Host"), wxLIST_FORMAT_LEFT, FromDIP(120));
        InsertColumn(column++, _("Change"), wxLIST_FORMAT_LEFT, FromDIP(m_with_lines ? 400 : 440));
        InsertColumn(column, _("Problems"), wxLIST_FORMAT_LEFT, FromDIP(560));
    }

    void SetLines(std::vector<PreviewLine> lines) {
        m_lines = std::move(lines);
        SetItemCount(static_cast<long>(m_lines.size()));
        Refresh();
    }

private:
    wxString OnGetItemText(long item, long column) const override {
        if (item < 0 || static_cast<std::size_t>(item) >= m_lines.size()) return {};
        const PreviewLine& line = m_lines[static_cast<std::size_t>(item)];
        if (!m_with_lines) ++column;
        switch (column) {
            case 0: return line.line != 0 ? wxString::Format("%zu", line.line) : wxString();
            case 1: return line.mac;
            case 2: return line.host;
            case 3: return line.change;
            case 4: return line.problems;
            default: return {};
        }
    }
    int OnGetItemImage(long item) const override {
        if (item < 0 || static_cast<std::size_t>(item) >= m_lines.size()) return IMAGE_NONE;
        return m_lines[static_cast<std::size_t>(item)].image;
    }

    bool m_with_lines;
    std::vector<PreviewLine> m_lines;
};

PlanDialog::PlanDialog(wxWindow* parent, const wxString& title, bool with_fields)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "plan") {
    m_preview = new PreviewList(this, !with_fields);
    m_question = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "question");
    m_question->SetFont(m_question->GetFont().Bold());
    m_details = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "details");
}

PlanDialog::PlanDialog(wxWindow* parent, std::vector<NodeRecord> selection, std::vector<NodeRecord> listed,
                       std::vector<InterfaceAddress> cards)
    : PlanDialog(parent, _("Assign addresses"), true) {
    m_selection = std::move(selection);
    m_listed = std::move(listed);
    m_cards = std::move(cards);
    BuildLayout(m_selection.empty() ? RangeForm{} : RangeFormFrom(*m_selection.front()));
    Replan();
    // Typing the last number of the first address is often all it takes.
    const wxString first = m_first_address->GetValue();
    m_first_address->SetFocus();
    const int last_dot = first.Find('.', true);
    m_first_address->SetSelection(last_dot == wxNOT_FOUND ? 0 : last_dot + 1, static_cast<long>(first.length()));
}

PlanDialog::PlanDialog(wxWindow* parent, const wxString& file_name, Plan plan)
    : PlanDialog(parent, wxString::Format(_("Apply plan %s"), file_name), false) {
    m_plan = std::move(plan);
    BuildLayout(RangeForm{});
    ShowPlan({});
    m_preview->SetFocus();
}

void PlanDialog::BuildLayout(const RangeForm& form) {
    const int gap = FromDIP(6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (!m_selection.empty()) {
        auto* fields = new wxFlexGridSizer(2, gap, 2 * gap);
        fields->AddGrowableCol(1);
        const auto label = [&](const wxString& text) {
            fields->Add(new wxStaticText(this, wxID_ANY, text), wxSizerFlags().CenterVertical());
        };
        const auto field = [&](const wxString& text, const char* name, const wxString& hint) {
            auto* control = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                           wxDefaultValidator, name);
            control->SetHint(hint);
            control->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Replan(); });
            fields->Add(control, wxSizerFlags().Expand());
            return control;
        };
        const wxString keeps = _("empty: each device keeps its own");
        label(_("&First address:"));
        m_first_address = field(Utf8(form.first_address), "first_address", _("empty: the addresses stay"));
        label(_("&Mask:"));
        m_mask = field(Utf8(form.mask), "mask", keeps);
        label(_("&Gateway:"));
        m_gate = field(Utf8(form.gate), "gate", _("empty: each device keeps its own; 0.0.0.0: none"));

        label(_("Host names:"));
        auto* names = new wxBoxSizer(wxHORIZONTAL);
        m_names_unchanged = new wxRadioButton(this, wxID_ANY, _("&Unchanged"), wxDefaultPosition, wxDefaultSize,
                                              wxRB_GROUP, wxDefaultValidator, "names_unchanged");
        m_names_pattern = new wxRadioButton(this, wxID_ANY, _("&Pattern:"), wxDefaultPosition, wxDefaultSize, 0,
                                            wxDefaultValidator, "names_pattern");
        m_pattern = new wxTextCtrl(this, wxID_ANY, "press-{n:02}", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "pattern");
        m_pattern->SetToolTip(_("{n} is the running number, {n:03} with at least 3 digits"));
        m_first_number = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                        INT_MAX, 1, "first_number");
        names->Add(m_names_unchanged, wxSizerFlags().CenterVertical());
        names->AddSpacer(2 * gap);
        names->Add(m_names_pattern, wxSizerFlags().CenterVertical());
        names->Add(m_pattern, wxSizerFlags(1).CenterVertical());
        names->AddSpacer(gap);
        names->Add(new wxStaticText(this, wxID_ANY, _("from n =")), wxSizerFlags().CenterVertical());
        names->AddSpacer(gap);
        names->Add(m_first_number, wxSizerFlags().CenterVertical());
        fields->Add(names, wxSizerFlags().Expand());

        label(_("Order:"));
        auto* order = new wxBoxSizer(wxHORIZONTAL);
        m_order_list = new wxRadioButton(this, wxID_ANY, _("As &listed"), wxDefaultPosition, wxDefaultSize,
                                         wxRB_GROUP, wxDefaultValidator, "order_list");
        m_order_mac = new wxRadioButton(this, wxID_ANY, _("&By MAC"), wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, "order_mac");
        order->Add(m_order_list, wxSizerFlags().CenterVertical());
        order->AddSpacer(2 * gap);
        order->Add(m_order_mac, wxSizerFlags().CenterVertical());
        fields->Add(order);

        for (wxRadioButton* choice : {m_names_unchanged, m_names_pattern, m_order_list, m_order_mac}) {
            choice->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Replan(); });
        }
        m_pattern->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            // Typing a pattern means using it.
            if (!m_names_pattern->GetValue()) m_names_pattern->SetValue(true);
            Replan();
        });
        m_first_number->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { Replan(); });
        m_first_number->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Replan(); });
        m_names_unchanged->SetValue(!form.host_pattern);
        m_names_pattern->SetValue(form.host_pattern.has_value());
        m_order_list->SetValue(form.order == AssignOrder::LIST);
        m_order_mac->SetValue(form.order == AssignOrder::MAC);
        column->Add(fields, wxSizerFlags().Expand().Border(wxALL, 2 * gap));
    }
    column->Add(m_preview, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, 2 * gap));
    column->Add(m_question, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, 2 * gap));
    column->Add(m_details, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 2 * gap));

    m_send = new wxButton(this, wxID_OK, _(L"&Send\u2026"));
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(m_send);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 2 * gap));
    m_send->SetDefault();
    // Return sends from a field or a choice as from the list, as a dialog's
    // default button does; on a button it presses that one.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_NONE &&
            dynamic_cast<wxButton*>(FindFocus()) == nullptr) {
            if (m_send->IsEnabled()) EndModal(wxID_OK);
            return;
        }
        event.Skip();
    });
    SetSizer(column);
    SetInitialSize(wxSize(FromDIP(1100), FromDIP(m_selection.empty() ? 480 : 600)));
    SetMinSize(FromDIP(wxSize(480, 320)));
    CentreOnParent();
}

void PlanDialog::Replan() {
    if (m_first_address == nullptr || m_order_mac == nullptr) return;  // still being built
    RangeForm form;
    form.first_address = m_first_address->GetValue().utf8_string();
    form.mask = m_mask->GetValue().utf8_string();
    form.gate = m_gate->GetValue().utf8_string();
    if (m_names_pattern->GetValue()) form.host_pattern = m_pattern->GetValue().utf8_string();
    form.first_number = static_cast<std::uint64_t>(std::max(m_first_number->GetValue(), 0));
    form.order = m_order_mac->GetValue() ? AssignOrder::MAC : AssignOrder::LIST;
    const auto request = ReadRangeForm(form);
    if (const auto* problem = std::get_if<RangeFormProblem>(&request)) {
        m_plan = {};
        ShowPlan(Utf8(problem->text));
        return;
    }
    m_plan = AssignRange(m_selection, std::get<RangeRequest>(request));
    CheckPlan(m_plan, m_listed, m_cards);
    ShowPlan({});
}

void PlanDialog::ShowPlan(const wxString& field_problem) {
    m_preview->SetLines(field_problem.empty() ? LinesOf(m_plan) : std::vector<PreviewLine>{});
    wxString details;
    if (field_problem.empty()) {
        const PlanQuestion question = QuestionFor(m_plan);
        m_question->SetLabelText(Utf8(question.question));
        for (const std::string& detail : question.details) details += (details.empty() ? "" : "\n") + Utf8(detail);
        m_send->Enable(question.may_send);
    } else {
        m_question->SetLabelText(field_problem);
        m_send->Enable(false);
    }
    m_details->SetLabelText(details);
    m_details->Show(!details.empty());
    Layout();
}

Plan PlanDialog::TakePlan() { return std::exchange(m_plan, Plan{}); }

wxString PlanDialog::Verdict() const {
    return m_details->GetLabelText().empty() ? m_question->GetLabelText()
                                             : m_question->GetLabelText() + "\n" + m_details->GetLabelText();
}

wxListCtrl* PlanDialog::Preview() const { return m_preview; }

bool AskToSend(wxWindow* parent, const Plan& plan) {
    const PlanQuestion question = QuestionFor(plan);
    if (!question.may_send) return false;
    wxMessageDialog ask(parent, Utf8(question.question), _("Setup"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    wxString details;
    for (const std::string& detail : question.details) details += (details.empty() ? "" : "\n") + Utf8(detail);
    if (!details.empty()) ask.SetExtendedMessage(details);
    return ask.ShowModal() == wxID_YES;
}

}  // namespace plim
