// test_live_trace_lines.cpp - debugger output pieces joined into whole lines
// as "trace" and "run" print them: per thread, with the first piece's time.
#include "tools/rivudazu-ctl/trace_lines.h"

#include <gtest/gtest.h>

namespace {

struct Piece {
    unsigned long thread;
    double seconds;
    const char *text;
};

// What a line came out as: when it came out (after which piece, or -1 for
// the final flush), its time, thread and text.
struct Out {
    int after;
    double seconds;
    unsigned long thread;
    std::string text;
    bool operator==(const Out &other) const
    {
        return after == other.after && seconds == other.seconds && thread == other.thread && text == other.text;
    }
};

void PrintTo(const Out &out, std::ostream *os)
{
    *os << "{after " << out.after << ", " << out.seconds << "s, thread " << out.thread << ", \"" << out.text << "\"}";
}

struct Case {
    const char *name;
    std::vector<Piece> pieces;
    std::vector<Out> lines;
};

std::vector<Out> Join(const std::vector<Piece> &pieces)
{
    LiveTraceLines live;
    std::vector<Out> out;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (const LiveTraceLines::Line &line : live.Add(pieces[i].thread, pieces[i].seconds, pieces[i].text))
            out.push_back({static_cast<int>(i), line.seconds, line.thread, line.text});
    for (const LiveTraceLines::Line &line : live.FlushAll()) out.push_back({-1, line.seconds, line.thread, line.text});
    return out;
}

TEST(LiveTraceLines, PiecesBecomeWholeLinesPerThread)
{
    const Case cases[] = {
        {"a message in three pieces is one line, at its first piece's time",
         {{7, 1.0, "Compression Format: "}, {7, 1.5, "YUY2"}, {7, 2.0, "\n"}},
         {{2, 1.0, 7, "Compression Format: YUY2"}}},
        {"another thread's lines come out between the pieces",
         {{7, 1.0, "Looking for "}, {9, 1.1, "other\n"}, {7, 1.2, "key\n"}},
         {{1, 1.1, 9, "other"}, {2, 1.0, 7, "Looking for key"}}},
        {"a piece of several lines ends each; the rest stays open",
         {{7, 1.0, "a\nb\nc"}, {7, 2.0, "d\n"}},
         {{0, 1.0, 7, "a"}, {0, 1.0, 7, "b"}, {1, 1.0, 7, "cd"}}},
        {"a line feed alone is an empty line; an empty piece is nothing",
         {{7, 1.0, ""}, {7, 2.0, "\n"}},
         {{1, 2.0, 7, ""}}},
        {"lines left open come out at the end, in the order they began",
         {{9, 1.0, "first"}, {7, 2.0, "second"}, {9, 3.0, " again"}},
         {{-1, 1.0, 9, "first again"}, {-1, 2.0, 7, "second"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, Join(c.pieces));
    }
}

TEST(LiveTraceLines, AThreadThatEndsGivesUpOnlyItsOwnLine)
{
    LiveTraceLines live;
    EXPECT_TRUE(live.Add(7, 1.0, "seven").empty());
    EXPECT_TRUE(live.Add(9, 2.0, "nine").empty());
    const std::vector<LiveTraceLines::Line> seven = live.Flush(7);
    ASSERT_EQ(1u, seven.size());
    EXPECT_EQ("seven", seven[0].text);
    EXPECT_TRUE(live.Flush(7).empty());
    // A new piece of the ended thread starts a new line.
    const std::vector<LiveTraceLines::Line> again = live.Add(7, 3.0, "new\n");
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ("new", again[0].text);
    EXPECT_EQ(3.0, again[0].seconds);
    const std::vector<LiveTraceLines::Line> rest = live.FlushAll();
    ASSERT_EQ(1u, rest.size());
    EXPECT_EQ("nine", rest[0].text);
}

}  // namespace
