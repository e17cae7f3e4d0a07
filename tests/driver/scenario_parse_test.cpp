// The scenario parser: what a scenario line means, and which lines are
// refused with their line number before anything runs.
#include "scenario/scenario.h"
#include "scenario/text.h"

#include <gtest/gtest.h>

namespace
{

using wce::driver::Button;
using wce::driver::Field;
using wce::driver::ParseError;
using wce::driver::ParseScenario;
using wce::driver::Scenario;

// Returns a reference into the result it is given, which is why each test keeps that result in a
// named variable. A parse error is recorded as a non-fatal failure and an empty scenario comes
// back, so callers assert the number of steps before they index any.
const Scenario &Parsed(const wce::driver::ParseResult &result)
{
    if (auto *error = std::get_if<ParseError>(&result))
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
    // Static, so that the reference returned on failure outlives the call.
    static const Scenario kEmpty;
    auto *scenario = std::get_if<Scenario>(&result);
    return scenario ? *scenario : kEmpty;
}

// One source holds the accepted forms side by side; the checks then go through the steps by index.
// Comments, blank lines and the lines of a file body make no steps of their own, while start does:
// it is step 7.
TEST(ScenarioParse, ReadsEveryKindOfLine)
{
    auto result = ParseScenario("# a comment\n"
                                "# platforms: linux\n"
                                "\n"
                                "reg HostsInactive c 10.0.0.3\n"
                                "regbin Comm\\Tcpip\\Hosts\\x ipaddr 0a0000010000\n"
                                "regbin Comm\\Tcpip\\Hosts\\y ipaddr\n"
                                "regsz Comm\\Tcpip\\Hosts\\x note two  words \n"
                                "file \\HOSTS\n"
                                "# not a comment\n"
                                "\n"
                                "1.2.3.4 a\n"
                                "end\n"
                                "filehex \\HOSTS\n"
                                "logpixelsy 120\n"
                                "start\n"
                                "type address  10.0.0.1\n"
                                "type hostname\n"
                                "key Shift+Tab\n"
                                "key Alt+X\n"
                                "press about\n"
                                "tick 2\n"
                                "labelfont 1019\n"
                                "wait\n"
                                "registry\n");
    const Scenario &s = Parsed(result);
    ASSERT_EQ(s.steps.size(), 17u);
    // The platforms line looks like a comment but is read: naming linux alone turns the other
    // platform off.
    EXPECT_TRUE(s.onLinux);
    EXPECT_FALSE(s.onWin32);

    // Lines count from 1 and include those that make no step: two comments and a blank come before
    // this one.
    EXPECT_EQ(s.steps[0].line, 4);
    EXPECT_EQ(s.steps[0].command->word, "reg");
    // The short form names only the set and the host; the parser puts Comm\Tcpip in front, and the
    // dotted address becomes four bytes in written order.
    EXPECT_EQ(s.steps[0].path, u"Comm\\Tcpip\\HostsInactive\\c");
    EXPECT_EQ(s.steps[0].bytes, (std::vector<uint8_t>{10, 0, 0, 3}));
    // Twelve hex digits make six bytes. The next regbin has no digits at all, which is an empty
    // value and not an error.
    EXPECT_EQ(s.steps[1].bytes.size(), 6u);
    EXPECT_TRUE(s.steps[2].bytes.empty());
    // Free text is kept exactly after the one blank that ends the value name, so the double blank
    // and the trailing blank survive here although they are refused between ordinary arguments.
    EXPECT_EQ(s.steps[3].text, u"two  words ");
    EXPECT_EQ(s.steps[4].command->word, "file");
    EXPECT_EQ(s.steps[4].path, u"\\HOSTS");
    std::string body(s.steps[4].bytes.begin(), s.steps[4].bytes.end());
    // Inside a body neither the comment sign nor a blank line has its usual meaning; everything up
    // to the end line is content.
    EXPECT_EQ(body, "# not a comment\n\n1.2.3.4 a\n");
    // A body's lines end in LF whatever they ended in; one of no lines is empty.
    auto crlfResult = ParseScenario("file \\A\r\nx\r\n\r\ny\nend\r\nfile \\B\nend\nstart\n");
    const Scenario &crlf = Parsed(crlfResult);
    ASSERT_EQ(crlf.steps.size(), 3u);
    EXPECT_EQ(std::string(crlf.steps[0].bytes.begin(), crlf.steps[0].bytes.end()), "x\n\ny\n");
    EXPECT_TRUE(crlf.steps[1].bytes.empty());
    EXPECT_EQ(s.steps[5].command->word, "filehex");
    EXPECT_TRUE(s.steps[5].bytes.empty());
    EXPECT_EQ(s.steps[6].number, 120);
    EXPECT_EQ(s.steps[8].field, Field::Address);
    // Two blanks follow the field name in the source: the first separates, the second belongs to
    // the text.
    EXPECT_EQ(s.steps[8].text, u" 10.0.0.1");
    EXPECT_EQ(s.steps[9].field, Field::HostName);
    EXPECT_EQ(s.steps[9].text, u"");
    EXPECT_TRUE(s.steps[10].key.shift);
    // 0x09 is the virtual-key code of Tab; a letter key's code is its capital letter, as with X
    // below.
    EXPECT_EQ(s.steps[10].key.virtualKey, 0x09);
    EXPECT_TRUE(s.steps[11].key.alt);
    EXPECT_EQ(s.steps[11].key.virtualKey, 'X');
    EXPECT_EQ(s.steps[12].button, Button::About);
    EXPECT_EQ(s.steps[13].number, 2);
    EXPECT_EQ(s.steps[14].number, 1019);
    EXPECT_EQ(s.steps[16].command->word, "registry");
    EXPECT_EQ(s.steps[16].echo, "registry");
}

// Since typed text is kept to the last character, a carriage return left on the line would turn up
// as part of the host name.
TEST(ScenarioParse, CarriageReturnsAtLineEndsAreDropped)
{
    auto result = ParseScenario("start\r\ntype hostname a\r\n");
    const Scenario &s = Parsed(result);
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[1].text, u"a");
}

// Each source has one fault. The line must match exactly, while the message need only contain the
// given words, so its wording around them can change freely.
TEST(ScenarioParse, RefusesMalformedLinesWithTheirLineNumber)
{
    struct Case {
        const char *source;
        int line;
        const char *message;
    };
    // The line reported is where the fault lies, which is not always where reading stopped: a file
    // without end is blamed on its opening line, 2 in that case, and bad UTF-8 inside a body on
    // the body's own line. A missing start has no line to blame, and its one-line source expects
    // 1.
    const Case cases[] = {
        {"start\njump 3\n", 2, "unknown command \"jump\""},
        {"start\nshow extra\n", 2, "show takes 0 arguments"},
        {"start\ntap\n", 2, "tap takes 1 argument"},
        {"start\ntap -1\n", 2, "row \"-1\" is not a number"},
        {"start\ntap 1x\n", 2, "row \"1x\" is not a number"},
        {"start\npress  add\n", 2, "two blanks in a row"},
        {"start\nshow \n", 2, "blank at the end"},
        {" start\n", 1, "starts with a blank"},
        {"start\npress cancel\n", 2, "unknown button \"cancel\""},
        {"start\nkey Ctrl+Enterr\n", 2, "unknown key \"Ctrl+Enterr\""},
        {"start\ntype name x\n", 2, "the field is hostname or address"},
        {"reg Other a 1.2.3.4\nstart\n", 1, "Hosts or HostsInactive"},
        {"reg Hosts a 1.2.3.256\nstart\n", 1, "not a dotted address"},
        {"reg Hosts a 1.2.3\nstart\n", 1, "not a dotted address"},
        {"reg Hosts a 1.2.3.4.5\nstart\n", 1, "not a dotted address"},
        {"regbin K v 0a0\nstart\n", 1, "even number of hex digits"},
        {"regbin K v 0g\nstart\n", 1, "even number of hex digits"},
        {"file HOSTS\nend\nstart\n", 1, "device path starts with \\"},
        {"\nfile \\HOSTS\na b\n", 2, "file without end"},
        // Lines after a body are counted on from it, CR LF or not.
        {"file \\HOSTS\na\r\n\r\nb\nend\r\nstart\njump 3\n", 7, "unknown command \"jump\""},
        {"start\nend\n", 2, "end without file"},
        {"logpixelsy 0\nstart\n", 1, "must be positive"},
        {"start\nlogpixelsy 120\n", 2, "logpixelsy must come before start"},
        {"show\nstart\n", 1, "show needs the program"},
        {"start\nstart\n", 2, "a second start"},
        {"start\nwait\npress exit\n", 3, "press after wait"},
        {"reg Hosts a 1.2.3.4\n", 1, "no start line"},
        {"# platforms: linux beos\nstart\n", 1, "unknown platform \"beos\""},
        {"# platforms:\nstart\n", 1, "no platform named"},
        {"start\ntype hostname \xff\n", 2, "not UTF-8"},
        {"file \\HOSTS\n\xc3\nend\nstart\n", 2, "not UTF-8"},
    };
    for (const auto &c : cases) {
        auto result = ParseScenario(c.source);
        auto *error = std::get_if<ParseError>(&result);
        // Fatal, because the checks below read through the pointer. A source that is wrongly
        // accepted therefore ends the test and leaves the later cases untried.
        ASSERT_NE(error, nullptr) << c.source;
        EXPECT_EQ(error->line, c.line) << c.source;
        EXPECT_NE(error->message.find(c.message), std::string::npos)
            << c.source << " gave: " << error->message;
    }
}

// Covers both directions: Quote turns UTF-16 into a quoted UTF-8 text, and DecodeUtf8 turns UTF-8
// into UTF-16 or yields nothing when the bytes are malformed.
TEST(TranscriptText, QuotesEscapesAndConverts)
{
    using wce::driver::DecodeUtf8;
    using wce::driver::Quote;
    EXPECT_EQ(Quote(u"a \"b\" \\c"), "\"a \\\"b\\\" \\\\c\"");
    // Control characters, 0x7f among them, come out as \x and two hex digits, so a transcript line
    // stays printable.
    EXPECT_EQ(Quote(u"tab\there\x7f"), "\"tab\\x09here\\x7f\"");
    // Characters beyond ASCII are written as their UTF-8 bytes and not escaped. The expected
    // literal is split before the "e" because a hex escape takes in every hex digit that follows,
    // and "e" is one.
    EXPECT_EQ(Quote(u"Gr\u00fc\u00dfe \U0001F600"), "\"Gr\xc3\xbc\xc3\x9f"
                                                    "e \xf0\x9f\x98\x80\"");
    // Half a surrogate pair (a text cut at its capacity) shows as U+FFFD.
    EXPECT_EQ(Quote(std::u16string(u"cut \xD83D")), "\"cut \xef\xbf\xbd\"");
    EXPECT_EQ(Quote(std::u16string(u"\xDE00 x")), "\"\xef\xbf\xbd x\"");
    EXPECT_EQ(DecodeUtf8("Gr\xc3\xbc"), std::u16string(u"Gr\u00fc"));
    // Above U+FFFF one character becomes two units: 0x1F600 less 0x10000 is 0xF600, whose upper
    // ten bits give 0xD83D and lower ten 0xDE00.
    EXPECT_EQ(DecodeUtf8("\xf0\x9f\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    // Read without the check, these two bytes would give 0x2F, a slash, which has a one-byte form.
    // The next three would give 0xD800, half of a pair, and the last four 0x110000.
    EXPECT_FALSE(DecodeUtf8("\xc0\xaf"));         // overlong
    EXPECT_FALSE(DecodeUtf8("\xed\xa0\x80"));     // surrogate
    EXPECT_FALSE(DecodeUtf8("\xe2\x82"));         // cut short
    EXPECT_FALSE(DecodeUtf8("\xf4\x90\x80\x80")); // past U+10FFFF
}

} // namespace
