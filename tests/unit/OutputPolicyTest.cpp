// The output policy decides from plain facts; the port only finds them out.
#include "platform/Internal.h"

#include <gtest/gtest.h>

namespace {

using platform::internal::OutputFacts;
using platform::internal::OutputWay;

TEST(OutputPolicy, WaysFromTheFacts) {
    struct Case {
        const char* what;
        OutputFacts facts; // isInput, otherLinks, writable
        std::uint64_t resultSize;
        OutputWay first, fallback;
    };
    const Case cases[] = {
        {"another file is created or emptied",
         {false, false, true},
         8,
         OutputWay::Create,
         OutputWay::Create},
        {"another file, whatever its links and rights",
         {false, true, false},
         8,
         OutputWay::Create,
         OutputWay::Create},
        {"the input is replaced, else written in place",
         {true, false, true},
         8,
         OutputWay::Replace,
         OutputWay::InPlace},
        {"the input, its result's size unknown",
         {true, false, true},
         0,
         OutputWay::Replace,
         OutputWay::Create},
        {"a move would part the input from its other links",
         {true, true, true},
         8,
         OutputWay::InPlace,
         OutputWay::InPlace},
        {"an input the user may not write fails where it is written",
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
