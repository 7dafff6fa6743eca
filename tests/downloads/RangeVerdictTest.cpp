/*
 * Table-driven tests for the decision taken when a download response arrives. From the requested
 * byte offset, the validators and total length known from before, and the response head,
 * judgeResponse picks append, restart, overwrite or reject, along with the total length to expect.
 * A second test covers the If-Range value built from stored validators.
 */
#include "platform/net/downloads/RangeVerdict.h"

#include <gtest/gtest.h>

using net::EntityValidators;
using net::RangeAction;
using net::ResponseHead;

// Appending needs a 206 whose Content-Range starts at the offset and ends at the last byte of a
// total equal to the known length. For example, offset 100 with 'bytes 100-999/1000' and 900 bytes
// matches a known 1000. A stored ETag must match, or else a stored Last-Modified. With neither,
// the known length alone decides, and an unknown length forces a restart. A 200, or a whole-file
// 206 from offset 0, means overwrite, with the body length or -1 as the total. A 416 restarts and
// other statuses are rejected, and both expect -1.
TEST(RangeVerdict, AppendsOnlyFor206OfExactlyTheRequestedRangeOfTheSameEntityAndLength) {
    // Each known validator set fills only one of ETag and Last-Modified, so each case tests one
    // validator at a time.
    const EntityValidators etag{"\"a\"", ""};
    const EntityValidators modified{"", "Mon, 02 Jun 2025 08:00:00 GMT"};
    struct Case {
        const char* name;
        std::int64_t offset;
        EntityValidators known;
        std::int64_t knownLength;
        ResponseHead head;
        RangeAction action;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"206 from the offset, same ETag", 100, etag, 1000, {206, 900, "bytes 100-999/1000", etag}, RangeAction::append, 1000},
        {"206 same Last-Modified", 100, modified, 1000, {206, 900, "bytes 100-999/1000", modified}, RangeAction::append, 1000},
        {"206 without validators, same total", 100, {}, 1000, {206, 900, "bytes 100-999/1000", {}}, RangeAction::append, 1000},
        {"206 without validators, another total", 100, {}, 1000, {206, 1100, "bytes 100-1199/1200", {}},
         RangeAction::restart, -1},
        {"206 without validators, no length known", 100, {}, -1, {206, 900, "bytes 100-999/1000", {}},
         RangeAction::restart, -1},
        {"206 same ETag, another total", 100, etag, 1000, {206, 1100, "bytes 100-1199/1200", etag}, RangeAction::restart, -1},
        {"206 unknown total", 100, etag, 1000, {206, 900, "bytes 100-999/*", etag}, RangeAction::restart, -1},
        {"206 from another offset", 100, etag, 1000, {206, 950, "bytes 50-999/1000", etag}, RangeAction::restart, -1},
        {"206 that stops short", 100, etag, 1000, {206, 400, "bytes 100-499/1000", etag}, RangeAction::restart, -1},
        {"206 of another ETag", 100, etag, 1000, {206, 900, "bytes 100-999/1000", {"\"b\"", ""}}, RangeAction::restart, -1},
        {"206 without the ETag", 100, etag, 1000, {206, 900, "bytes 100-999/1000", {}}, RangeAction::restart, -1},
        {"206 newer Last-Modified", 100, modified, 1000,
         {206, 900, "bytes 100-999/1000", {"", "Tue, 03 Jun 2025 08:00:00 GMT"}}, RangeAction::restart, -1},
        {"206 without Content-Range", 100, etag, 1000, {206, 900, "", etag}, RangeAction::restart, -1},
        {"206 malformed Content-Range", 100, etag, 1000, {206, 900, "bytes x-999/1000", etag}, RangeAction::restart, -1},
        {"200 to a range request", 100, etag, 1000, {200, 1000, "", etag}, RangeAction::overwrite, 1000},
        {"416 to a range request", 100, etag, 1000, {416, 0, "bytes */50", etag}, RangeAction::restart, -1},
        {"200 from the start", 0, {}, -1, {200, 1000, "", {}}, RangeAction::overwrite, 1000},
        {"200 without length", 0, {}, -1, {200, std::nullopt, "", {}}, RangeAction::overwrite, -1},
        {"206 of the whole file from the start", 0, {}, -1, {206, 1000, "bytes 0-999/1000", {}}, RangeAction::overwrite, 1000},
        {"404", 0, {}, -1, {404, 9, "", {}}, RangeAction::reject, -1},
        {"500 to a range request", 100, etag, 1000, {500, 9, "", {}}, RangeAction::reject, -1},
        {"a redirect that was not followed", 0, {}, -1, {302, 0, "", {}}, RangeAction::reject, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the action and the expected total are compared, so an append that reports the wrong
        // total also fails.
        auto verdict = net::judgeResponse(c.offset, c.known, c.knownLength, c.head);
        EXPECT_EQ(verdict.action, c.action);
        EXPECT_EQ(verdict.expected, c.expected);
    }
}

// A weak ETag, marked by its W/ prefix, is passed over in favour of Last-Modified. With no
// validators at all, the value is empty.
TEST(RangeVerdict, IfRangeUsesAStrongETagElseLastModified) {
    EXPECT_EQ(net::ifRangeValue({"\"a\"", "Mon, 02 Jun 2025 08:00:00 GMT"}), "\"a\"");
    EXPECT_EQ(net::ifRangeValue({"W/\"a\"", "Mon, 02 Jun 2025 08:00:00 GMT"}), "Mon, 02 Jun 2025 08:00:00 GMT");
    EXPECT_EQ(net::ifRangeValue({}), "");
}
