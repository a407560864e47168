/*
 * Checks SessionHistory on its own. Appended texts must come back whole and in order from
 * for_each_text, and concatenated from for_each_block, even across texts longer than a block. The
 * byte bound refuses any text that would pass it and admits one that lands exactly on it. A
 * visitor that returns false ends the walk.
 */
#include "server/session_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts_of(const SessionHistory& history)
{
    std::vector<std::string> texts;
    history.for_each_text([&texts](const char* text, std::size_t count) {
        texts.emplace_back(text, count);
        return true;
    });
    return texts;
}

std::string blocks_of(const SessionHistory& history)
{
    std::string bytes;
    history.for_each_block([&bytes](const char* data, std::size_t count) {
        bytes.append(data, count);
        return true;
    });
    return bytes;
}

// Makes a text of exactly bytes bytes, the last one a line feed: text(10, 'a') is nine 'a'
// followed by "\n".
std::string text(std::size_t bytes, char fill)
{
    return std::string(bytes - 1, fill) + "\n";
}

TEST(SessionHistoryTest, TextsComeBackWholeAndInOrderAcrossBlocks)
{
    // Long texts that cannot share the rest of a block with the one before,
    // short ones between them, and one longer than a whole block.
    SessionHistory history(std::size_t(1) << 30);
    std::vector<std::string> added;
    for (int i = 0; i < 130; ++i) {
        // For i = 0, 3, ..., 129 the text is 17 bytes, and 65546 bytes otherwise: 44 short texts
        // and 86 long ones before the 5 MiB text.
        added.push_back(text(i % 3 ? 65546 : 17, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(history.append(added.back()));
    }
    added.push_back(text(5 << 20, 'z'));
    ASSERT_TRUE(history.append(added.back()));
    added.push_back("client 1 dab 1 2 3\n");
    ASSERT_TRUE(history.append(added.back()));

    EXPECT_EQ(texts_of(history), added);
    std::string all;
    for (const std::string& t : added)
        all += t;
    EXPECT_TRUE(blocks_of(history) == all);
    EXPECT_EQ(history.bytes(), all.size());
}

TEST(SessionHistoryTest, BoundTakesTextsUpToItsLastByte)
{
    SessionHistory history(100);
    const struct {
        std::size_t bytes;
        // Against the bound of 100: 60 is taken, 41 would make 101 and is refused, 40 makes
        // exactly 100 and is taken, then even 1 byte is refused.
        bool taken;
    } steps[] = {{60, true}, {41, false}, {40, true}, {1, false}};
    std::vector<std::string> kept;
    for (const auto& step : steps) {
        std::string t = text(step.bytes, 'x');
        EXPECT_EQ(history.append(t), step.taken) << step.bytes;
        if (step.taken)
            kept.push_back(t);
    }
    EXPECT_EQ(history.bytes(), 100u);
    EXPECT_EQ(texts_of(history), kept);

    history.clear();
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(texts_of(history), std::vector<std::string>{});
    // After clear the bound counts from zero again, so a single 100-byte text fits.
    EXPECT_TRUE(history.append(text(100, 'y')));
}

TEST(SessionHistoryTest, VisitingStopsWhenAskedTo)
{
    SessionHistory history(1000);
    for (char c : {'a', 'b', 'c'})
        ASSERT_TRUE(history.append(text(10, c)));
    std::vector<std::string> seen;
    history.for_each_text([&seen](const char* t, std::size_t count) {
        seen.emplace_back(t, count);
        // Returns true after 'a' and false after 'b', so 'c' is never visited.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{text(10, 'a'), text(10, 'b')}));
}

}  // namespace
