// The pages of the text display on a terminal: as many rows as the screen holds below the
// column heading, which stands on every page, each row cut at the screen's width and moved
// sideways on request (as `less -S` shows long lines). Pure layout: the terminal code in
// text_display.cpp reads the keys and writes what Render gives.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace vxfr {

struct ScreenSize {
    size_t rows = 24;
    size_t columns = 80;
    bool operator==(const ScreenSize&) const = default;
};

// The terminal columns of a line: UTF-8 characters, wide ones (CJK, full-width forms) two
// columns, combining marks none; a byte that is no UTF-8 counts one.
size_t DisplayColumns(const std::string& line);
// Columns [from, from + count) of a line; a wide character cut by either edge becomes a blank.
std::string CutToColumns(const std::string& line, size_t from, size_t count);

class Pager {
public:
    // A display's first two lines are its heading and underline when the second is all hyphens.
    void Add(std::string line);
    // No more lines: a lone first line is a row.
    void End();
    // Rows a page holds: the screen less the heading and the prompt line (at least one).
    size_t Capacity(const ScreenSize& screen) const;
    // A full page is waiting, or the display ended and its last rows (or none) are to be shown.
    bool PageReady(const ScreenSize& screen, bool ended) const;
    // Whether the rows after the current page make another page (at the end).
    bool MoreAfterPage(const ScreenSize& screen) const;
    // The screen of the current page: cleared, the heading, the rows, and `prompt` in reverse
    // video on the last line, led by the columns shown ("[41-120/195 <>]") when rows are wider
    // than the screen.
    std::string Render(const ScreenSize& screen, const std::string& prompt) const;
    // Past the current page.
    void NextPage(const ScreenSize& screen);
    // Half a screen to the right (+1) or left (-1), within the widest line of the page.
    void Scroll(int direction, const ScreenSize& screen);
    size_t Queued() const { return rows_.size(); }

private:
    size_t Widest(const ScreenSize& screen) const;
    std::vector<std::string> heading_;
    std::string pending_;  // the first line, until the second says whether it heads the display
    bool started_ = false, headed_ = false;
    std::deque<std::string> rows_;
    size_t offset_ = 0;  // the first column shown
};

}  // namespace vxfr
