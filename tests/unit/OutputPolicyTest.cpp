// The output policy decides from plain facts; the port only finds them out.
#include "platform/Internal.h"

#include <gtest/gtest.h>

namespace {

using platform::internal::OutputFacts;
using platform::internal::OutputWay;

// Whether the file is the input plays no part: an existing file, the input or any
// other, is replaced whole where it can be, and otherwise written over in place.
TEST(OutputPolicy, WaysFromTheFacts) {
    struct Case {
        const char* what;
        OutputFacts facts; // existing, otherLinks, writable
        std::uint64_t resultSize;
        OutputWay first, fallback;
    };
    const Case cases[] = {
        {"a new name is created", {false, false, false}, 8, OutputWay::Create, OutputWay::Create},
        {"an existing file is replaced, else written in place",
         {true, false, true},
         8,
         OutputWay::Replace,
         OutputWay::InPlace},
        {"an existing file, its result's size unknown: replaced, else emptied",
         {true, false, true},
         0,
         OutputWay::Replace,
         OutputWay::Create},
        {"a move would part the file from its other links",
         {true, true, true},
         8,
         OutputWay::InPlace,
         OutputWay::InPlace},
        {"a file the user may not write fails where it is written",
         {true, false, false},
         8,
         OutputWay::InPlace,
         OutputWay::InPlace},
        {"hard links, size unknown", {true, true, true}, 0, OutputWay::Create, OutputWay::Create},
    };
    for (const Case& c : cases) {
        const platform::internal::OutputPlan plan =
            platform::internal::PlanOutput(c.facts, c.resultSize);
        EXPECT_EQ(plan.first, c.first) << c.what;
        EXPECT_EQ(plan.fallback, c.fallback) << c.what;
    }
}

} // namespace
