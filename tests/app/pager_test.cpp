// The display's pages: rows cut by terminal columns (wide characters two), the heading on each
// page, and paging that neither loses nor repeats a row whatever the screen's size.
#include <gmock/gmock.h>

#include "pager.h"

namespace vxfr::test {
namespace {

// Columns count from 0, and a wide character whose half falls on either edge of the cut gives a
// blank, so the result still fills its columns. For three wide characters cut from column 1 for 4
// columns: column 1 is the right half of the first (a blank), columns 2-3 hold the second, and
// column 4 is the left half of the third (a blank).
TEST(PagerTest, LinesAreCutByTerminalColumns) {
    struct Case {
        std::string line;
        size_t from, count;
        std::string cut;
    } cases[] = {
        {"abcdef", 0, 3, "abc"},
        {"abcdef", 4, 10, "ef"},
        {"M\xc3\xbcller", 1, 3, "\xc3\xbcll"},               // ü is one column
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 0, 4, "\xe6\x97\xa5\xe6\x9c\xac"},  // 日本 in four
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 1, 4, " \xe6\x9c\xac "},  // halves become blanks
        {"a\xff" "b", 1, 2, "\xff" "b"},                      // a byte that is no UTF-8: one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CutToColumns(c.line, c.from, c.count), c.cut);
    }
    EXPECT_EQ(DisplayColumns("\xe6\x97\xa5" "a"), 3u);
}

// Two heading lines and the prompt take three screen rows, so 24 rows leave 21 for data and 45
// rows need 3 pages; 5 rows leave 2 and need 23. A screen of 3 rows leaves none, yet each page
// must still take one row, or paging would never end.
TEST(PagerTest, EveryRowIsOnExactlyOnePageWhateverTheScreen) {
    for (ScreenSize screen : {ScreenSize{24, 80}, ScreenSize{5, 20}, ScreenSize{3, 10}, ScreenSize{100, 200}}) {
        SCOPED_TRACE(screen.rows);
        Pager pager;
        pager.Add("NAME  QTY");
        pager.Add("---------");
        for (int i = 0; i < 45; ++i) pager.Add("row " + std::to_string(i));
        pager.End();
        std::string shown;
        int pages = 0;
        while (true) {
            ASSERT_TRUE(pager.PageReady(screen, true));
            std::string page = pager.Render(screen, "-- more --");
            EXPECT_THAT(page, testing::StartsWith("\x1b[H\x1b[2JNAME  QTY\r\n---------\r\n"));
            shown += page;
            ++pages;
            // Asked before NextPage, because the answer concerns the page just rendered and
            // NextPage moves on from it.
            bool more = pager.MoreAfterPage(screen);
            pager.NextPage(screen);
            if (!more) break;
        }
        for (int i = 0; i < 45; ++i) {
            // The line end belongs to the search text: without it "row 1" would also be found in
            // "row 10".
            std::string row = "row " + std::to_string(i) + "\r\n";
            size_t at = shown.find(row);
            EXPECT_NE(at, std::string::npos) << row;
            EXPECT_EQ(shown.find(row, at + 1), std::string::npos) << row;
        }
        size_t capacity = screen.rows > 3 ? screen.rows - 3 : 1;
        EXPECT_EQ(pages, static_cast<int>((45 + capacity - 1) / capacity));
    }
}

TEST(PagerTest, ADisplayWithoutAHeadingPagesAllItsLines) {
    Pager pager;
    pager.Add("first");
    pager.Add("second");  // not an underline: both are rows
    pager.End();
    EXPECT_EQ(pager.Queued(), 2u);
    // With a single line no underline can follow once End is called, so the line counts as a row
    // and not as a heading.
    Pager lone;
    lone.Add("only");
    lone.End();
    EXPECT_EQ(lone.Queued(), 1u);
    EXPECT_THAT(lone.Render({24, 80}, "-- end --"), testing::HasSubstr("only\r\n"));
}

// The widest line has 50 + 3 = 53 columns and the screen 20, so the last view starts at column 53
// - 20 + 1 = 34. Ten steps either way run into the limits, which shows that scrolling stops there
// and neither runs past the text nor before column 1.
TEST(PagerTest, ScrollingStaysWithinTheWidestLine) {
    Pager pager;
    pager.Add("H");
    pager.Add("-");
    pager.Add(std::string(50, 'x') + "END");
    ScreenSize screen{10, 20};
    EXPECT_THAT(pager.Render(screen, "p"), testing::HasSubstr("[1-20/53 <>] p"));
    for (int i = 0; i < 10; ++i) pager.Scroll(1, screen);
    std::string right = pager.Render(screen, "p");
    EXPECT_THAT(right, testing::HasSubstr("xEND\r\n"));
    EXPECT_THAT(right, testing::HasSubstr("[34-53/53 <>]"));
    for (int i = 0; i < 10; ++i) pager.Scroll(-1, screen);
    EXPECT_THAT(pager.Render(screen, "p"), testing::HasSubstr("[1-20/53 <>]"));
}

}  // namespace
}  // namespace vxfr::test
