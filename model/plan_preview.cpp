/*
 * Turns a plan into the lines of its preview. Each planned change becomes an item, with
 * ChangesText wording its new settings or a fixed text saying that nothing changes; the devices
 * not found are added behind them and then sorted in by plan line.
 */
#include "model/plan_preview.h"

#include <algorithm>

#include "discovery/address_text.h"
#include "model/node_export.h"
#include "model/set_telegram.h"
#include "model/translatable.h"

namespace plim {

std::string ChangesText(const PlannedChange& change) {
    std::string text;
    for (const SetupChange& one : ChangesOf(change.device->telegram, change.set_telegram)) {
        if (!text.empty()) text += ", ";
        const bool host = one.line == SetupLine::HOST;
        // TRANSLATORS: a setting, its value before and after, e.g. "IP 198.18.0.11 → 198.18.0.51"
        text += FilledIn(TranslatedNow("%s %s → %s"),
                         {TranslatedNow(LineName(one.line)), host ? "\"" + VisibleHost(one.before) + "\"" : one.before,
                          host ? "\"" + VisibleHost(one.after) + "\"" : one.after});
    }
    return text;
}

std::vector<PreviewItem> PreviewItems(const Plan& plan) {
    using Action = PreviewItem::Action;
    std::vector<PreviewItem> items;
    items.reserve(plan.changes.size() + plan.not_found.size());
    for (const PlannedChange& change : plan.changes) {
        // Keeps a pointer into plan.changes, so the items hold only as long as that vector is
        // neither changed nor destroyed.
        PreviewItem item{change.line, change.device->mac, VisibleHost(change.device->host), Action::SEND, {}, &change};
        if (change.Changes()) {
            item.change = ChangesText(change);
        } else {
            item.action = Action::UNCHANGED;
            item.change = TranslatedNow("unchanged: it has these settings");
        }
        items.push_back(std::move(item));
    }
    for (const DeviceNotFound& missing : plan.not_found) {
        items.push_back(
            {missing.line, FormatMac(missing.mac), {}, Action::NOT_FOUND, TranslatedNow("not found: not sent"), nullptr});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const PreviewItem& a, const PreviewItem& b) { return a.line < b.line; });
    return items;
}

}  // namespace plim
