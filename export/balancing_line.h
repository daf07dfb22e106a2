#pragma once
// The balancing line's account: the hotel's account for decimal differences
// (type 7 in the chart of accounts), read from the hotel database on the
// module's own session and filled into the bookkeeping record's posting
// fields, so that the next posting record balances the day.

#include "export/host_record.h"
#include "tools/currency.h"

namespace rt::exporting::balancing {

// The session state the footer reads the chart of accounts on.
inline constexpr char16_t kStateName[] = u"NightAuditConnection";

// Fills the posting fields from the first live account of type 7, with
// `amount` as the posting's amount. False, after its own log line, when
// there is no such account or it could not be read or filled. Throws when
// the session state or the query cannot even be had: the footer's failure.
bool FillFromDifferenceAccount(BookKeepingRecord& record, tools::Currency amount);

}  // namespace rt::exporting::balancing
