/*
 * Tests a command-line parser. Options are registered with a key, long name, argument name, help
 * text and a visibility flag. parse turns argv into an ordered list of (key, argument) results,
 * with non-options under non_option_key, and next, get_key and get_argument walk that list as a
 * cursor. print_help writes usage lines, headings, text and visible options to std::cout, using
 * argv[0] of the latest parse as the program name. Table-driven cases cover clusters, long options
 * with and without "=", "--", and the exact error texts; the error cases use CommandLineImpl to
 * inspect the results and cursor left after a throw.
 */
#include "options/command_line.h"
#include "options/command_line_impl.h"

#include <iomanip>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Keys above any byte value, so they cannot clash with single-letter options.
const int kNameKey = 300;   // long-only option with an argument
const int kQuietKey = 301;  // long-only option without one
const int kNoArgs = -1;     // -1 is no special key: usable for a long-only option

using Results = std::vector<std::pair<int, std::string>>;

// An argv for parse: "prog" followed by args, kept alive with the strings.
class Argv {
public:
    // All strings are stored before any pointer is taken, since growing strings_ could move their
    // characters. The pointer list ends with nullptr, as a real argv does.
    explicit Argv(std::vector<std::string> args, std::string program = "prog")
    {
        strings_.push_back(std::move(program));
        for (std::string& a : args)
            strings_.push_back(std::move(a));
        for (std::string& s : strings_)
            pointers_.push_back(&s[0]);
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(strings_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

// Works with both CommandLine and CommandLineImpl. In these tests an option with a non-empty
// argument name takes an argument. The false flag hides 'x' from help, but 'x' is still parsed.
template <typename Parser> void add_test_table(Parser& p)
{
    p.add_usage("[OPTIONS] FILE");
    p.add_option('f', "fullscreen", "", "full screen", true);
    p.add_option('w', "window", "", "window", true);
    p.add_option('g', "geometry", "WxH", "geometry", true);
    p.add_option(kNameKey, "name", "NAME", "name", true);
    p.add_option(kQuietKey, "quiet", "", "quiet", true);
    p.add_option('x', "hidden", "", "hidden", false);
}

// next returns false once after the last result, so this stops after one pass and leaves the
// cursor ready to start again at the first result.
Results walk(CommandLine& cl)
{
    Results r;
    while (cl.next())
        r.emplace_back(cl.get_key(), cl.get_argument());
    return r;
}

std::string help_of(CommandLine& cl)
{
    std::ostringstream captured;
    // print_help writes to std::cout, so its buffer is swapped for a string buffer and restored
    // before returning.
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    cl.print_help();
    std::cout.rdbuf(old);
    return captured.str();
}

// Key under which non-option arguments are stored.
const int N = CommandLine::non_option_key;

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    Results expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// A lone "--" ends option parsing and is dropped, so a later "--" is kept as a non-option; a lone
// "-" or an empty element is a non-option. An argument letter at the end of a cluster, or a long
// option without "=", takes the next element whatever it looks like. A value after "=" on an
// option that takes none is dropped without an error.
const ParseCase kParseCases[] = {
    {"NoArguments", {}, {}},
    {"NonOptions", {"a", "-", "--", "-f"}, {{N, "a"}, {N, "-"}, {N, "-f"}}},
    {"EmptyElementIsNoOption", {""}, {{N, ""}}},
    {"LoneDashes", {"-", "-"}, {{N, "-"}, {N, "-"}}},
    {"DoubleDashAlone", {"--"}, {}},
    {"EverythingAfterDoubleDash",
     {"--", "-g", "--geometry", "--"},
     {{N, "-g"}, {N, "--geometry"}, {N, "--"}}},
    {"Cluster", {"-fw"}, {{'f', ""}, {'w', ""}}},
    {"ClusterEndingInArgumentLetter", {"-fg", "800x600"}, {{'f', ""}, {'g', "800x600"}}},
    {"ArgumentMayBeDoubleDash", {"-g", "--"}, {{'g', "--"}}},
    {"ArgumentMayLookLikeAnOption", {"-g", "-f"}, {{'g', "-f"}}},
    {"LongWithValue", {"--geometry=800x600"}, {{'g', "800x600"}}},
    {"LongWithEmptyValue", {"--geometry="}, {{'g', ""}}},
    {"LongValueKeepsLaterEquals", {"--geometry=a=b="}, {{'g', "a=b="}}},
    {"LongWithNextElement", {"--geometry", "800x600"}, {{'g', "800x600"}}},
    {"LongTakesNextElementWhatever", {"--geometry", "--window"}, {{'g', "--window"}}},
    {"LongWithoutArgumentDropsValue", {"--fullscreen=yes"}, {{'f', ""}}},
    {"LongOnlyOptions", {"--name=x", "--quiet"}, {{kNameKey, "x"}, {kQuietKey, ""}}},
    {"HiddenOptionIsParsed", {"-x", "--hidden"}, {{'x', ""}, {'x', ""}}},
    {"RepeatsKeepCommandLineOrder",
     {"a", "-f", "b", "-f", "--window"},
     {{N, "a"}, {'f', ""}, {N, "b"}, {'f', ""}, {'w', ""}}},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesResultsInOrder)
{
    const ParseCase& c = GetParam();
    CommandLine cl;
    add_test_table(cl);
    Argv argv(c.args);
    cl.parse(argv.argc(), argv.argv());
    EXPECT_EQ(walk(cl), c.expected);
}

// The name function makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(CommandLine, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             return std::string(info.param.name);
                         });

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
    Results added_before;  // results already stored when the error is thrown
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Long names must match exactly, with no prefixes and no case folding. An argument letter must end
// its cluster rather than take the rest of it, and one at the end of argv has nothing to take.
// Results parsed before the error stay stored.
const ErrorCase kErrorCases[] = {
    {"UnknownLetter", {"-q"}, "invalid option -- q", {}},
    {"UnknownLetterInCluster", {"a", "-fqw"}, "invalid option -- q", {{N, "a"}, {'f', ""}}},
    {"ArgumentLetterInsideCluster", {"-gf", "1x1"}, "option requires an argument -- g", {}},
    {"ArgumentLetterLast", {"-g"}, "option requires an argument -- g", {}},
    {"ArgumentLetterEndsLastCluster", {"-fg"}, "option requires an argument -- g", {{'f', ""}}},
    {"LongPrefix", {"--geom"}, "unrecognized option '--geom'", {}},
    {"LongPrefixWithValue", {"--geom=1x2"}, "unrecognized option '--geom=1x2'", {}},
    {"LongLonger", {"--fullscreenx"}, "unrecognized option '--fullscreenx'", {}},
    {"LongCase", {"--Geometry=1x2"}, "unrecognized option '--Geometry=1x2'", {}},
    {"LongEmptyName", {"--=x"}, "unrecognized option '--=x'", {}},
    {"LongArgumentMissing",
     {"-f", "--geometry"},
     "option '--geometry' requires an argument",
     {{'f', ""}}},
};

class ErrorTable : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTable, ThrowsTheTextAndKeepsEarlierResults)
{
    const ErrorCase& c = GetParam();
    CommandLineImpl impl;
    add_test_table(impl);
    Argv argv(c.args);
    try {
        impl.parse(argv.argc(), argv.argv());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    Results added;
    for (const CommandLineResult& r : impl.results)
        added.emplace_back(r.key, r.argument);
    EXPECT_EQ(added, c.added_before);
    // Nothing had been walked yet, so no cursor position exists after the throw.
    EXPECT_FALSE(impl.current.has_value());
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ErrorTable, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CommandLineTable, FirstEntryWinsForSharedKeysAndNames)
{
    CommandLineImpl impl;
    // Lookups by letter and by long name both return the first registration, so -d takes no
    // argument and x becomes a non-option.
    impl.add_option('d', "dup", "", "first", true);
    impl.add_option('d', "dup", "ARG", "second", true);
    impl.add_option(kNoArgs, "other", "", "long only", true);
    ASSERT_NE(impl.find_option('d'), nullptr);
    EXPECT_EQ(impl.find_option('d')->help, "first");
    EXPECT_EQ(impl.find_long_option("dup")->help, "first");
    // -1 works as an ordinary key for a long-only option.
    EXPECT_EQ(impl.find_option(kNoArgs)->long_name, "other");
    EXPECT_EQ(impl.find_option('e'), nullptr);
    // Help lines have no long name, so an empty name finds nothing.
    impl.add_group("Group");
    EXPECT_EQ(impl.find_long_option(""), nullptr);

    Argv argv({"-d", "x"});
    impl.parse(argv.argc(), argv.argv());
    ASSERT_EQ(impl.results.size(), 2u);
    EXPECT_EQ(impl.results[0].key, 'd');
    EXPECT_EQ(impl.results[0].argument, "");
    EXPECT_EQ(impl.results[1].key, N);
}

TEST(CommandLineTable, LettersAreUnsignedBytes)
{
    CommandLine cl;
    // Key 0xE9 is 233, so the element's byte must be read as unsigned to match it; as a signed
    // char it would be -23.
    cl.add_option(0xE9, "", "", "e acute", true);
    Argv argv({"-\xE9"});
    cl.parse(argv.argc(), argv.argv());
    EXPECT_EQ(walk(cl), (Results{{0xE9, ""}}));
}

TEST(CommandLineCursor, BeforeAnyParseThereIsNothing)
{
    CommandLine cl;
    add_test_table(cl);
    EXPECT_FALSE(cl.next());
    EXPECT_FALSE(cl.next());
    EXPECT_THROW(cl.get_key(), std::out_of_range);
    EXPECT_THROW(cl.get_argument(), std::out_of_range);
}

TEST(CommandLineCursor, CyclesThroughTheResults)
{
    CommandLine cl;
    add_test_table(cl);
    Argv argv({"a", "-f"});
    cl.parse(argv.argc(), argv.argv());
    // After parse the cursor stands before the first result, so the getters throw until next is
    // called.
    EXPECT_THROW(cl.get_key(), std::out_of_range);
    ASSERT_TRUE(cl.next());
    EXPECT_EQ(cl.get_key(), N);
    EXPECT_EQ(cl.get_argument(), "a");
    ASSERT_TRUE(cl.next());
    EXPECT_EQ(cl.get_key(), 'f');
    // Past the end, next reports false and the getters throw; the following next starts over at
    // the first result.
    EXPECT_FALSE(cl.next());
    EXPECT_THROW(cl.get_argument(), std::out_of_range);
    ASSERT_TRUE(cl.next());
    EXPECT_EQ(cl.get_argument(), "a");
}

TEST(CommandLineCursor, SecondParseAppendsAndRestartsTheWalk)
{
    CommandLine cl;
    add_test_table(cl);
    Argv first({"a", "-w"}, "first");
    cl.parse(first.argc(), first.argv());
    // A second parse appends to the results and resets the cursor, and help takes the program name
    // from the latest argv[0].
    ASSERT_TRUE(cl.next());  // left standing on the first result
    Argv second({"--geometry=1x2"}, "second");
    cl.parse(second.argc(), second.argv());
    EXPECT_EQ(walk(cl), (Results{{N, "a"}, {'w', ""}, {'g', "1x2"}}));
    EXPECT_EQ(help_of(cl).substr(0, 21), "Usage: second [OPTION");
}

TEST(CommandLineCursor, FailedParseLeavesTheCursorWhereItStood)
{
    CommandLineImpl impl;
    add_test_table(impl);
    Argv good({"a", "b"});
    impl.parse(good.argc(), good.argv());
    ASSERT_TRUE(impl.next());
    ASSERT_TRUE(impl.next());
    Argv bad({"-q"});
    EXPECT_THROW(impl.parse(bad.argc(), bad.argv()), std::runtime_error);
    // The throw leaves the cursor index at 1, where the two next calls put it.
    ASSERT_TRUE(impl.current.has_value());
    EXPECT_EQ(*impl.current, 1u);
}

TEST(CommandLineNoProgramName, ArgcZeroIsHarmless)
{
    CommandLine cl;
    add_test_table(cl);
    char* empty[] = {nullptr};
    // With argc 0 nothing is parsed and the program name is empty, so the usage line has two
    // spaces.
    cl.parse(0, empty);
    EXPECT_FALSE(cl.next());
    cl.parse(0, nullptr);  // argv is not read at all
    EXPECT_FALSE(cl.next());
    EXPECT_EQ(help_of(cl).substr(0, 18), "Usage:  [OPTIONS] ");
}

TEST(CommandLineNoProgramName, ArgcZeroKeepsEarlierResultsAndDropsTheName)
{
    CommandLine cl;
    add_test_table(cl);
    Argv argv({"-f"});
    cl.parse(argv.argc(), argv.argv());
    // argc 0 keeps the results of the earlier parse but replaces the program name with an empty
    // one.
    cl.parse(0, nullptr);
    EXPECT_EQ(walk(cl), (Results{{'f', ""}}));
    EXPECT_EQ(help_of(cl).substr(0, 17), "Usage:  [OPTIONS]");
}

TEST(CommandLineHelp, EmptyTableIsOneEmptyLine)
{
    CommandLine cl;
    // With no entries, print_help still writes the final empty line.
    EXPECT_EQ(help_of(cl), "\n");
}

TEST(CommandLineHelp, UsageLinesAndHeadings)
{
    CommandLine cl;
    cl.add_group("First");
    cl.add_usage("one");
    cl.add_text("Some text");
    cl.add_usage("two");
    cl.add_usage("three");
    Argv argv({}, "p");
    cl.parse(argv.argc(), argv.argv());
    // The first usage line begins "Usage: " and later ones "or:    ", both seven characters wide.
    // A group heading prints as its own line, and text gets an empty line before it.
    EXPECT_EQ(help_of(cl), "First\n"
                           "Usage: p one\n"
                           "\n"
                           "Some text\n"
                           "or:    p two\n"
                           "or:    p three\n"
                           "\n");
}

TEST(CommandLineHelp, HeadingAfterOnlyAHiddenEntryStillHasItsEmptyLine)
{
    CommandLine cl;
    cl.add_option('s', "secret", "", "not shown", false);
    cl.add_text("Text");
    // The empty line before the text appears although the hidden option printed nothing.
    EXPECT_EQ(help_of(cl), "\nText\n\n");
}

TEST(CommandLineHelp, OptionFormsAndPadding)
{
    CommandLine cl;
    cl.add_option('a', "", "", "letter only", true);
    cl.add_option('n', "", "N", "letter with argument", true);
    cl.add_option(kNameKey, "name", "NAME", "long only with argument", true);
    cl.add_option(kNoArgs, "plain", "", "long only", true);
    cl.add_option('e', "twelve-chars", "", "fits the field", true);  // 18 wide
    cl.add_option('l', "eleven-char", "X", "one longer", true);      // 19 wide
    cl.add_option('z', "hidden", "", "never shown", false);
    cl.add_option('b', "both", "", "", true);  // empty help
    // Each option line is two spaces, the option part padded to 18 characters, one space, then the
    // help. "-e, --twelve-chars" fills the 18 exactly, while "-l, --eleven-char=X" at 19 is not
    // cut and pushes its help one column right. A letter's argument follows a space and a long
    // name's an "="; hidden entries print nothing, and empty help leaves the trailing space.
    EXPECT_EQ(help_of(cl), "  -a                 letter only\n"
                           "  -n N               letter with argument\n"
                           "  --name=NAME        long only with argument\n"
                           "  --plain            long only\n"
                           "  -e, --twelve-chars fits the field\n"
                           "  -l, --eleven-char=X one longer\n"
                           "  -b, --both         \n"
                           "\n");
}

TEST(CommandLineHelp, IndentWidths)
{
    struct Case {
        int width;
        std::string line;
    };
    // The width pads only the option part: with width 4, "-a" gets two spaces of padding plus the
    // separating space, and widths of 2 or less add no padding.
    const Case cases[] = {
        {4, "  -a   help\n"},
        {2, "  -a help\n"},
        {0, "  -a help\n"},
        {-5, "  -a help\n"},  // a negative width pads nothing
        {24, "  -a                       help\n"},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        cl.add_option('a', "", "", "help", true);
        cl.set_help_indent(c.width);
        EXPECT_EQ(help_of(cl), c.line + "\n") << "width " << c.width;
    }
}

TEST(CommandLineHelp, PartsAreCutAt255Characters)
{
    const std::string long_name(300, 'n');
    const std::string argument(300, 'A');
    CommandLine cl;
    cl.add_option('q', long_name, argument, "help", true);
    // The option part and the argument part are each cut to 255 characters on their own before
    // they are joined.
    const std::string option_part = ("-q, --" + long_name).substr(0, 255);
    const std::string argument_part = ("=" + argument).substr(0, 255);
    EXPECT_EQ(help_of(cl), "  " + option_part + argument_part + " help\n\n");
}

TEST(CommandLineHelp, LeavesTheStreamFormatAsItFoundIt)
{
    CommandLine cl;
    cl.add_option('a', "", "", "help", true);
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    cl.print_help();
    // setw(4) must still right-align "x" with spaces, so print_help must not leave its fill or
    // alignment changed on std::cout.
    std::cout << std::setw(4) << "x" << std::endl;
    std::cout.rdbuf(old);
    EXPECT_EQ(captured.str(), "  -a                 help\n\n   x\n");
}

}  // namespace
