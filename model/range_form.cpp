/*
 * Fills the range form from a device's reply and reads a typed form back into a request. The
 * addresses pass through ReadSetupLine into one SetupValues, whose optional fields then become the
 * request's, and reading stops at the first field that is wrong.
 */
#include "model/range_form.h"

#include "discovery/address_text.h"
#include "model/setup_values.h"
#include "model/translatable.h"

namespace plim {

RangeForm RangeFormFrom(const NodeInfo& first) {
    RangeForm form;
    const DiscoveryTelegram reply(first.telegram);
    form.first_address = FormatIp(reply.ConfigIp());
    form.mask = FormatIp(reply.Mask());
    form.gate = FormatIp(reply.Gate());
    return form;
}

std::variant<RangeRequest, RangeFormProblem> ReadRangeForm(const RangeForm& form) {
    using Field = RangeFormProblem::Field;
    RangeRequest request;
    request.first_number = form.first_number;
    request.order = form.order;
    SetupValues values;
    // The order here decides which field is reported when several are wrong. The texts are
    // references into form, and the names are translated only when a problem is worded.
    const struct {
        const std::string& text;
        SetupLine line;
        Field field;
        const char* name;
    } addresses[] = {
        {form.first_address, SetupLine::IP, Field::FIRST_ADDRESS, TranslatedLater("First address")},
        {form.mask, SetupLine::MASK, Field::MASK, TranslatedLater("Mask")},
        {form.gate, SetupLine::GATE, Field::GATE, TranslatedLater("Gateway")},
    };
    for (const auto& address : addresses) {
        // Left out of values, so the request's field stays empty and each device keeps its own.
        if (address.text.empty()) continue;
        if (const auto wrong = ReadSetupLine(address.line, address.text, values)) {
            return RangeFormProblem{address.field,
                                    FilledIn(TranslatedNow("%s: \"%s\" is not valid; expected %s"),
                                             {TranslatedNow(address.name), address.text,
                                              TranslatedNow(wrong->expected.c_str())})};
        }
    }
    request.first_address = values.config_ip;
    request.mask = values.mask;
    request.gate = values.gate;
    // No pattern leaves request.host empty without a problem, while a pattern that can't be read
    // is one.
    if (form.host_pattern) {
        std::string problem;
        request.host = HostPattern::Read(*form.host_pattern, problem);
        if (!request.host) {
            return RangeFormProblem{Field::HOST_PATTERN,
                                    FilledIn(TranslatedNow("%s: %s"), {TranslatedNow("Host names"), problem})};
        }
    }
    return request;
}

}  // namespace plim
