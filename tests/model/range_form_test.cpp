// The "Assign addresses" dialog's fields read into a range: empty keeps each
// device's value, every address checked as the setup window checks it, the
// first wrong field named, and the form filled from the first device.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/range_form.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using Field = RangeFormProblem::Field;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// Holds one form per case with either the request it must give or the field that must be refused,
// and runs each through ReadRangeForm, which returns a variant of the two outcomes. The member
// wrong picks the branch: once it is set, the expected addresses and host name are not looked at.
// Expected addresses are kept as text, so an absent one and a present one are compared the same
// way. A separate test goes the other way, from a device's reply to a filled form.
struct FormCase {
    const char* name;
    RangeForm form;
    // The request's values as text ("" for none), or the field that is wrong.
    std::string first_address;
    std::string mask;
    std::string gate;
    // Without a value, the request must carry no host pattern at all.
    std::optional<std::string> host_for_3;  // the name the pattern gives number 3
    std::optional<Field> wrong;
    // Left empty, it is found in whatever text comes, so such a case (ALeadingZero) checks the
    // field alone.
    std::string says = {};  // part of the problem's text
};

// The defaults leave the host pattern absent, which is not the same as an empty pattern, so
// Form("") is a form with nothing filled in.
RangeForm Form(std::string first_address, std::string mask = "", std::string gate = "",
               std::optional<std::string> host_pattern = std::nullopt, std::uint64_t first_number = 1,
               AssignOrder order = AssignOrder::LIST) {
    RangeForm form;
    form.first_address = std::move(first_address);
    form.mask = std::move(mask);
    form.gate = std::move(gate);
    form.host_pattern = std::move(host_pattern);
    form.first_number = first_number;
    form.order = order;
    return form;
}

std::string Text(const std::optional<WireIp>& address) { return address ? FormatIp(*address) : std::string(); }

class ReadForm : public testing::TestWithParam<FormCase> {};

TEST_P(ReadForm, GivesTheRangeOrNamesTheWrongField) {
    const FormCase& c = GetParam();
    const auto read = ReadRangeForm(c.form);
    if (c.wrong) {
        const auto* problem = std::get_if<RangeFormProblem>(&read);
        ASSERT_NE(problem, nullptr) << "the form was taken";
        EXPECT_EQ(problem->field, *c.wrong);
        EXPECT_NE(problem->text.find(c.says), std::string::npos) << problem->text;
        // A refused form holds no request, so the checks below would fail on it.
        return;
    }
    const auto* request = std::get_if<RangeRequest>(&read);
    // The message is built only when the assertion fails; with a request in hand, std::get would
    // throw here.
    ASSERT_NE(request, nullptr) << std::get<RangeFormProblem>(read).text;
    EXPECT_EQ(Text(request->first_address), c.first_address);
    EXPECT_EQ(Text(request->mask), c.mask);
    EXPECT_EQ(Text(request->gate), c.gate);
    EXPECT_EQ(request->host.has_value(), c.host_for_3.has_value());
    // The expectation above does not end the test when it fails, so both sides are checked before
    // they are dereferenced.
    if (request->host && c.host_for_3) {
        // The number is passed in directly, whatever first_number is: "press-{n:02}" gives
        // "press-03" although that form starts at 7.
        EXPECT_EQ(request->host->For(3), *c.host_for_3);
    }
    // Number and order must come through unchanged; EveryField sets 7 and MAC, so falling back to
    // the defaults 1 and LIST would show.
    EXPECT_EQ(request->first_number, c.form.first_number);
    EXPECT_EQ(request->order, c.form.order);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ReadForm,
    testing::Values(
        FormCase{"EverythingEmptyKeepsEveryValue", Form(""), "", "", "", std::nullopt, std::nullopt},
        FormCase{"EveryField",
                 Form("198.18.0.100", "255.255.255.0", "198.18.0.1", "press-{n:02}", 7, AssignOrder::MAC),
                 "198.18.0.100", "255.255.255.0", "198.18.0.1", "press-03", std::nullopt},
        FormCase{"AGatewayOfNoughtsIsNone", Form("", "", "0.0.0.0"), "", "", "0.0.0.0", std::nullopt, std::nullopt},
        FormCase{"APatternWithoutNumberNamesAllAlike", Form("", "", "", "spare"), "", "", "", "spare", std::nullopt},
        FormCase{"AnAddressWithABlank", Form("198.18.0.100 "), "", "", "", std::nullopt, Field::FIRST_ADDRESS,
                 "First address: \"198.18.0.100 \" is not valid; expected four numbers"},
        FormCase{"ALeadingZero", Form("198.18.0.010"), "", "", "", std::nullopt, Field::FIRST_ADDRESS},
        FormCase{"AMaskWithAHole", Form("198.18.0.100", "255.0.255.0"), "", "", "", std::nullopt, Field::MASK,
                 "Mask: \"255.0.255.0\" is not valid; expected a net mask whose one bits"},
        FormCase{"AGatewayPast255", Form("198.18.0.100", "", "198.18.0.256"), "", "", "", std::nullopt, Field::GATE,
                 "Gateway: \"198.18.0.256\""},
        FormCase{"TheFirstWrongFieldIsNamed", Form("x", "y", "z"), "", "", "", std::nullopt, Field::FIRST_ADDRESS},
        FormCase{"ABraceOutOfPlace", Form("", "", "", "press-{n"), "", "", "", std::nullopt, Field::HOST_PATTERN,
                 "Host names: a brace at character 7"}),
    test::CASE_NAME);

TEST(RangeFormFrom, TakesTheFirstDevicesConfiguredAddressMaskAndGatewayAndKeepsTheNames) {
    // The current address ends in 9 and the configured one in 40, so taking the wrong one fails
    // the test.
    const NodeInfo device(test::ReplyBytes({.host = "board",
                                            .mac = {0x02, 0, 0, 0, 0, 1},
                                            .ip = {198, 18, 0, 9},
                                            .mask = {255, 255, 252, 0},
                                            .gate = {198, 18, 0, 1},
                                            .config_ip = {198, 18, 0, 40}}),
                          2);
    const RangeForm form = RangeFormFrom(device);
    EXPECT_EQ(form.first_address, "198.18.0.40") << "the configured address, which a set telegram sets";
    EXPECT_EQ(form.mask, "255.255.252.0");
    EXPECT_EQ(form.gate, "198.18.0.1");
    EXPECT_FALSE(form.host_pattern);
}

}  // namespace
}  // namespace plim
