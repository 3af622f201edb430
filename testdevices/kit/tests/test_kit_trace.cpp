// test_kit_trace.cpp - the library's trace in the kit's records: every line
// as the library wrote it, in order and with its pieces, while every piece
// still reaches the debugger output; joined, cut and dumped as the header
// says.
#include "rivudazu_testdevices.h"
#include "tests/fixture.h"
#include "testdevices/trace_record.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks that the pieces of trace text the library writes are joined into line records while the
// same text still reaches the debugger output. One test drives a real bring-up and compares the
// kit's records with what the fixture collected from the debugger output; the other feeds pieces
// straight to the trace model, to reach line ends, empty pieces and overlong lines. The two
// collections are separate, so both are cleared at the same point before they are compared.
const unsigned char kSentinel = 0xEE;

class KitTraceTest : public HostTest {
protected:
    // Asks for the count with no buffer, then reads exactly that many. The count starts at -1, so
    // a call that leaves it unwritten gives an empty vector and not a wrong size.
    std::vector<RTD_TRACE_LINE> Lines()
    {
        int count = -1;
        EXPECT_EQ(RTD_OK, RtdTraceLines(nullptr, 0, &count));
        std::vector<RTD_TRACE_LINE> lines(static_cast<size_t>(count > 0 ? count : 0));
        EXPECT_EQ(RTD_OK, RtdTraceLines(lines.data(), count, &count));
        return lines;
    }

    std::string Dump()
    {
        int needed = 0;
        if (RtdDumpRecords(nullptr, 0, &needed) != RTD_OK) return "(no dump)";
        std::vector<char> text(static_cast<size_t>(needed));
        if (RtdDumpRecords(text.data(), needed, &needed) != RTD_OK) return "(no dump)";
        return text.data();
    }
};

// Compares the text only up to its terminator, so bytes behind it in the fixed-size array play no
// part.
bool Same(const RTD_TRACE_LINE &a, const RTD_TRACE_LINE &b)
{
    return std::strcmp(a.text, b.text) == 0 && a.pieces == b.pieces && a.complete == b.complete;
}

}  // namespace

TEST_F(KitTraceTest, EveryLineOfABringUpIsRecordedAndStillReachesTheDebuggerOutput)
{
    ConfigureCaptureDriver();
    LoadLibrary();
    RtdClearRecords();
    host::ClearTrace();
    ASSERT_RESULT(0u, BringUp(VS_TUNER_CABLE, 7));

    const std::vector<RTD_TRACE_LINE> lines = Lines();
    ASSERT_FALSE(lines.empty()) << "nothing recorded";
    std::string joined;
    size_t pieces = 0;
    int twoPieceLine = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        joined += lines[i].text;
        // The record keeps no line end, so it is put back for complete lines only; an open last
        // line must add nothing, or the joined text would differ from the raw output.
        joined += lines[i].complete ? "\n" : "";
        pieces += static_cast<size_t>(lines[i].pieces);
        if (std::strcmp(lines[i].text, "Found Capture Driver Description Registry Key (...\\Vendalore\\Drivers)") == 0)
            twoPieceLine = static_cast<int>(i);
    }
    // The debugger output got each piece, and the record the same text.
    EXPECT_EQ(Trace(), joined);
    EXPECT_EQ(Pieces().size(), pieces);
    EXPECT_TRUE(lines.back().complete);
    ASSERT_GE(twoPieceLine, 0) << joined;
    EXPECT_EQ(2, lines[static_cast<size_t>(twoPieceLine)].pieces);

    RTD_TRACE_LINE one;
    ASSERT_EQ(RTD_OK, RtdTraceLineAt(twoPieceLine, &one));
    EXPECT_TRUE(Same(one, lines[static_cast<size_t>(twoPieceLine)]));
    // The count itself is the first index past the end.
    EXPECT_EQ(RTD_ERR_OUT_OF_RANGE, RtdTraceLineAt(static_cast<int>(lines.size()), &one));
    EXPECT_EQ(RTD_ERR_OUT_OF_RANGE, RtdTraceLineAt(-1, &one));
    EXPECT_NE(std::string::npos,
              Dump().find("\ntrace \"Found Capture Driver Description Registry Key (...\\Vendalore\\Drivers)\"\n"));

    RtdClearRecords();
    EXPECT_TRUE(Lines().empty());
    ASSERT_RESULT(0u, lib.SetKeloVideoDriver(0));  // reads the description again, and says so
    EXPECT_FALSE(Lines().empty());
    // The driver call has just left lines behind, so an empty list afterwards is the work of the
    // reset.
    RtdReset();
    EXPECT_TRUE(Lines().empty());
}

// Pieces join into lines as they arrive; a line longer than the record is
// cut, the open last line says so, and the dump keeps each line on one.
TEST_F(KitTraceTest, PiecesJoinIntoLinesCutToTheRecord)
{
    LoadLibrary();
    RtdClearRecords();
    TraceRecord &trace = TheTrace();
    trace.OnPiece("one ");
    trace.OnPiece("two\nthree");
    trace.OnPiece(nullptr);
    trace.OnPiece("");
    // This one piece ends "three" and holds a whole line of its own. "three" thus counts 2 pieces,
    // the null and the empty one not counting, and the x line counts 1.
    trace.OnPiece(("\n" + std::string(600, 'x') + "\n").c_str());
    trace.OnPiece("tab\there\n");
    trace.OnPiece("open");

    const std::vector<RTD_TRACE_LINE> lines = Lines();
    ASSERT_EQ(5u, lines.size());
    const struct {
        std::string text;
        int pieces, complete;
    } expected[] = {
        {"one two", 2, 1},   {"three", 2, 1}, {std::string(RTD_TRACE_LINE_SIZE - 1, 'x'), 1, 1},
        {"tab\there", 1, 1}, {"open", 1, 0},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].text, lines[i].text);
        EXPECT_EQ(expected[i].pieces, lines[i].pieces);
        EXPECT_EQ(expected[i].complete, lines[i].complete);
    }

    std::vector<RTD_TRACE_LINE> small(lines.size());
    std::memset(small.data(), kSentinel, small.size() * sizeof(RTD_TRACE_LINE));
    int count = 0;
    // Room for four of the five lines: nothing is copied, not even the lines that would fit, but
    // the count still comes back as 5.
    EXPECT_EQ(RTD_ERR_BUFFER_TOO_SMALL, RtdTraceLines(small.data(), static_cast<int>(lines.size()) - 1, &count));
    EXPECT_EQ(5, count);
    EXPECT_EQ(kSentinel, static_cast<unsigned char>(small[0].text[0])) << "written although too small";

    const std::string dump = Dump();
    for (const char *line : {"trace \"one two\"\n", "trace \"tab\\x09here\"\n", "trace \"open\" (no line end yet)\n"})
        EXPECT_NE(std::string::npos, dump.find(line)) << line << "\nin:\n" << dump;
    // Only the fixed-size record is cut to RTD_TRACE_LINE_SIZE - 1; the dump prints all 600
    // characters.
    EXPECT_NE(std::string::npos, dump.find("trace \"" + std::string(600, 'x') + "\"\n")) << "the dump cuts nothing";
}
