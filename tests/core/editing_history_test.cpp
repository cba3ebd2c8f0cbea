/*
 * Checks an undo history over plain strings. The tests feed record() a text before and after a
 * rewrite, then walk back with undo() and forward with redo(), comparing what comes back with what
 * went in. The text before has to be the history's current one, or the older steps are dropped.
 * Further tests cover the level limit, the version number, clearing and the memory that the steps
 * take.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/editing/edit_history.hpp"

namespace {

using velt::EditHistory;

// A random rewrite of `text`: a stretch replaced, inserted or removed, or
// the whole text replaced, as edits and tracking runs do.
std::string rewrite(const std::string& text, std::mt19937& random) {
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % (n + 1)); };
    std::string piece;
    const size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) piece += static_cast<char>('a' + random() % 26);
    if (random() % 10 == 0) return piece + "\n]";
    const size_t from = pick(text.size());
    // With 20 characters after the cut at most 10 go, so a splice keeps at least half of the tail.
    const size_t count = pick(text.size() - from) / 2;
    return text.substr(0, from) + piece + text.substr(from + count);
}

TEST(EditHistory, FiftyUndosLeadBackToTheStartAndFiftyRedosForward) {
    // The fixed seed and plain modulo give the same rewrites on every run.
    std::mt19937 random(16);
    std::vector<std::string> texts{"Frames: 3\n[\n1: 2 3\n2: 2 3\n3: 4 5\n]"};
    EditHistory history;
    for (int i = 0; i < 50; ++i) {
        std::string next = rewrite(texts.back(), random);
        // An unchanged text would not be recorded as a step, and the count of 50 below would come
        // up short.
        if (next == texts.back()) next += "x";
        history.record(texts.back(), next);
        texts.push_back(next);
    }
    ASSERT_EQ(history.undo_levels(), 50u);
    // texts holds 51 entries, the start and 50 results. The first undo must give texts[49], the
    // last texts[0].
    for (int i = 49; i >= 0; --i) {
        ASSERT_TRUE(history.can_undo());
        EXPECT_EQ(history.undo(), texts[static_cast<size_t>(i)]) << "undo to " << i;
        EXPECT_EQ(history.current(), texts[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(history.can_undo());
    for (size_t i = 1; i <= 50; ++i) {
        ASSERT_TRUE(history.can_redo());
        EXPECT_EQ(history.redo(), texts[i]) << "redo to " << i;
    }
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.current(), texts.back());
}

TEST(EditHistory, ANewRewriteForgetsWhatCouldBeRedone) {
    EditHistory history;
    history.record("a", "ab");
    history.record("ab", "abc");
    EXPECT_EQ(history.undo(), "ab");
    history.record("ab", "abd");
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.undo(), "ab");
    EXPECT_EQ(history.undo(), "a");
    EXPECT_EQ(history.redo(), "ab");
    EXPECT_EQ(history.redo(), "abd");
}

TEST(EditHistory, AFileChangedInBetweenStartsTheHistoryAgain) {
    EditHistory history;
    history.record("one", "two");
    history.record("three", "four");  // "two" became "three" by other means
    // Just the step from "three" to "four" is left; undoing past it would bring back a text that
    // "three" did not come from.
    EXPECT_EQ(history.undo_levels(), 1u);
    EXPECT_EQ(history.undo(), "three");
    EXPECT_FALSE(history.can_undo());
}

TEST(EditHistory, ARewriteThatChangesNothingIsNoStep) {
    EditHistory history;
    history.record("same", "same");
    EXPECT_TRUE(history.empty());
    history.record("a", "b");
    history.record("b", "b");
    EXPECT_EQ(history.undo_levels(), 1u);
}

TEST(EditHistory, KeepsTheNewestLevels) {
    EditHistory history(3);
    std::string text = "0";
    for (int i = 1; i <= 5; ++i) {
        const std::string next = std::to_string(i);
        history.record(text, next);
        text = next;
    }
    // Of the five steps, "0" to "1" and "1" to "2" fell out, so undo stops at "2".
    EXPECT_EQ(history.undo_levels(), 3u);
    EXPECT_EQ(history.undo(), "4");
    EXPECT_EQ(history.undo(), "3");
    EXPECT_EQ(history.undo(), "2");
    EXPECT_FALSE(history.can_undo());
    EXPECT_GE(EditHistory::default_levels, 50u);
}

TEST(EditHistory, ClearingForgetsEverythingAndEveryChangeMovesTheVersion) {
    EditHistory history;
    const uint64_t start = history.version();
    history.record("a", "b");
    const uint64_t recorded = history.version();
    EXPECT_NE(recorded, start);
    (void)history.undo();
    EXPECT_NE(history.version(), recorded);
    history.clear();
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(history.current().empty());
}

TEST(EditHistory, StepsOfALongTextKeepOnlyWhatChanged) {
    std::string text(3'000'000, 'x');
    // Sixty whole copies would take 180 MB; the bound below leaves less than 17 bytes for each
    // step.
    EditHistory history;
    for (int i = 0; i < 60; ++i) {
        std::string next = text;
        next[static_cast<size_t>(i) * 1000] = 'y';
        history.record(text, next);
        text = std::move(next);
    }
    // Sixty levels of a 3 MB text cost little more than the text itself.
    EXPECT_LT(history.stored_size(), text.size() + 1000);
    for (int i = 59; i >= 0; --i) {
        const std::string back = history.undo();
        // Position i * 1000 is back to x while the one before it still holds y, so each undo takes
        // back exactly one step.
        EXPECT_EQ(back[static_cast<size_t>(i) * 1000], 'x');
        if (i > 0) {
            EXPECT_EQ(back[static_cast<size_t>(i - 1) * 1000], 'y');
        }
    }
}

}  // namespace
