// Tests of the switch scanner: finding a switch, the help request's forms, file names
// and Shift-JIS trail bytes.
#include "switches/Switches.h"

#include <gtest/gtest.h>

namespace {

using switches::HelpRequest;

// The program's path takes index 0, as in a real command line, so the listed parameters count from
// 1 and a result of 0 can mean "not found".
platform::ParameterList Params(std::initializer_list<const char*> list) {
    platform::ParameterList parameters{"/usr/bin/quorle"};
    parameters.insert(parameters.end(), list.begin(), list.end());
    return parameters;
}

TEST(FindSwitch, FirstCarrierWinsAndAnySignAndCaseCount) {
    auto p = Params({"/r", "-D", "foo", "+i", "/Ia.txt", "/Ib.txt"});
    EXPECT_EQ(switches::FindSwitch(p, 'R'), 1);
    EXPECT_EQ(switches::FindSwitch(p, 'D'), 2);
    // "+i" at 4 comes before "/Ia.txt" at 5, so it wins although it carries no value.
    EXPECT_EQ(switches::FindSwitch(p, 'I'), 4);
    EXPECT_EQ(switches::FindSwitch(p, 'O'), 0);
    // Index 0 gives an empty value, not part of the program's path, so a FindSwitch result can be
    // passed on unchecked.
    EXPECT_EQ(switches::SwitchValue(p, 0), "");
    EXPECT_EQ(switches::SwitchValue(p, 4), "");

    auto q = Params({"/Ia.txt", "/Ib.txt", "/Reverse", "/", "x/R", "*R"});
    EXPECT_EQ(switches::SwitchValue(q, switches::FindSwitch(q, 'I')), "a.txt");
    EXPECT_EQ(switches::FindSwitch(q, 'R'), 3); // anything may follow the letter
    auto r = Params({"/Input.txt"});
    EXPECT_EQ(switches::SwitchValue(r, switches::FindSwitch(r, 'I')), "nput.txt");
    EXPECT_EQ(switches::FindSwitch(r, 'N'), 0);
}

TEST(ClassifyHelpRequest, Forms) {
    struct Case {
        platform::ParameterList parameters;
        HelpRequest expected;
    };
    const Case cases[] = {
        {Params({}), HelpRequest::NoParameters},
        {Params({"/r"}), HelpRequest::NoHelp},
        {Params({"/?"}), HelpRequest::ShortHelp},
        {Params({"-?"}), HelpRequest::ShortHelp},
        {Params({"+?"}), HelpRequest::ShortHelp},
        {Params({"/?x"}), HelpRequest::NoHelp},
        {Params({"/??"}), HelpRequest::LongHelp},
        {Params({"-??x"}), HelpRequest::LongHelp},
        {Params({"??x"}), HelpRequest::BareLongHelp},
        {Params({"??"}), HelpRequest::BareLongHelp},
        {Params({"?"}), HelpRequest::BareShortHelp},
        {Params({"?x"}), HelpRequest::NoHelp},
        {Params({"/HELP"}), HelpRequest::HelpWord},
        {Params({"+Help"}), HelpRequest::HelpWord},
        {Params({"Help"}), HelpRequest::BareHelpWord},
        {Params({"/helpme"}), HelpRequest::NoHelp},
        {Params({"*?"}), HelpRequest::NoHelp},
        {Params({"?", "/??"}), HelpRequest::BareShortHelp},
        {Params({"x", "/?"}), HelpRequest::ShortHelp},
        {Params({"/Iin.txt", "/Oout.txt", "/?"}), HelpRequest::ShortHelp},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Starts at 1 to leave out the program's path; the brackets keep parameters apart in a
        // failure message.
        for (std::size_t i = 1; i < c.parameters.size(); ++i)
            shown += "[" + c.parameters[i] + "]";
        EXPECT_EQ(switches::ClassifyHelpRequest(c.parameters), c.expected) << shown;
    }
}

TEST(IsPlainFileName, ForbiddenCharacters) {
    // The empty name is refused too, though it holds no forbidden character.
    for (const char* name :
         {"", "a,b.txt", "a;b", "what?", "*.txt", "a\\b", "a/b", "c:", "a\"b", "<", ">", "a|b"})
        EXPECT_FALSE(switches::IsPlainFileName(name)) << name;
    // Only the characters count: "." and ".." pass even though they name directories.
    for (const char* name : {"out.txt", "my file.txt", "..", ".", "-", "\xE8\xA1\xA8.txt"})
        EXPECT_TRUE(switches::IsPlainFileName(name)) << name;
}

// Under LC_ALL=ja_JP.SJIS: the second byte of a double-byte character is no separator.
TEST(ShiftJisSwitches, TrailBytesAreNotSeparators) {
    // A hex escape takes in every hex digit that follows it; the "." ends this one. A name going
    // on with a letter from a to f would need the literal split.
    const std::string hyou = "\x95\x5C.txt"; // 表.txt, whose second byte is "\"
    EXPECT_TRUE(switches::IsPlainFileName(hyou));
    // The bytes after "dir" are 5C 95 5C. Cutting at the last 5C would leave ".txt"; stepping by
    // characters takes 95 5C as one and cuts at the first.
    EXPECT_EQ(platform::FileNamePart("dir\\" + hyou), hyou);
#if !defined(_WIN32) // "/" separates directories only on Unix
    EXPECT_EQ(platform::FileNamePart("sub/" + hyou), hyou);
#endif
    // Here a real backslash follows the character: 95 5C is stepped over, and the next 5C is
    // refused.
    EXPECT_FALSE(switches::IsPlainFileName("\x95\x5C\\x"));
    // ア is 0x83 0x41: its "A" must not be lower-cased.
    EXPECT_EQ(platform::LowerCase("\x83\x41HELP"), "\x83\x41help");
    EXPECT_EQ(switches::ClassifyHelpRequest(Params({"/HeLp"})), HelpRequest::HelpWord);
}

} // namespace
