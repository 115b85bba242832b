// The display's pages: heading kept apart, rows queued until a screen's worth is there, lines cut
// by terminal columns.
#include "pager.h"

#include <algorithm>

namespace vxfr {
namespace {

// The next character of `line` at `i`: its code point (or the byte, when no UTF-8) and length.
char32_t Decode(const std::string& line, size_t i, size_t& length) {
    auto first = static_cast<unsigned char>(line[i]);
    // The lead byte tells how many bytes follow. 0x80 to 0xC1 cannot start a character and get 0,
    // so the next test returns them as single bytes.
    size_t extra = first >= 0xF0 && first < 0xF8 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 && first < 0xE0 ? 1 : 0;
    if (first >= 0x80 && extra == 0) {
        length = 1;
        return first;
    }
    // Keeps the payload bits of the lead byte: for C3 A9 the mask is 0x1F, leaving 3, and the loop
    // adds 0x29 to give U+00E9.
    char32_t c = extra ? first & (0x3F >> extra) : first;
    for (size_t k = 1; k <= extra; ++k) {
        // A broken or cut-off sequence gives up only its first byte; the bytes after it are
        // decoded afresh. The length is at least 1, so the callers' loops advance.
        if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) {
            length = 1;
            return first;
        }
        c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    length = extra + 1;
    return c;
}

size_t Width(char32_t c) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F)) return 0;
    bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

bool AllHyphens(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == '-'; });
}

}  // namespace

size_t DisplayColumns(const std::string& line) {
    size_t columns = 0, length = 0;
    for (size_t i = 0; i < line.size(); i += length) columns += Width(Decode(line, i, length));
    return columns;
}

std::string CutToColumns(const std::string& line, size_t from, size_t count) {
    std::string out;
    size_t column = 0, length = 0;
    for (size_t i = 0; i < line.size() && column < from + count; i += length) {
        char32_t c = Decode(line, i, length);
        size_t width = Width(c);
        // A character goes in only whole. With from 0 and count 10, a wide one at column 9 would
        // end at 11, so the next branch writes a blank instead.
        if (column >= from && column + width <= from + count) out.append(line, i, length);
        else if (column + width > from && width > 1) out += ' ';  // half of it is on the screen
        column += width;
    }
    return out;
}

// The first line waits until the second decides what it is. headed_ means that this is settled,
// not that a heading exists; from then on lines go straight to rows_.
void Pager::Add(std::string line) {
    if (!started_) {
        started_ = true;
        pending_ = std::move(line);
        return;
    }
    if (!headed_ && heading_.empty() && !pending_.empty() && AllHyphens(line)) {
        headed_ = true;
        heading_ = {std::move(pending_), std::move(line)};
        pending_.clear();
        return;
    }
    if (!headed_ && heading_.empty()) {
        headed_ = true;  // no heading: the first line is a row like the rest
        rows_.push_back(std::move(pending_));
        pending_.clear();
    }
    rows_.push_back(std::move(line));
}

// A 24-row screen holds 21 rows under a two-line heading and 23 without one. The comparison keeps
// the unsigned subtraction from wrapping.
size_t Pager::Capacity(const ScreenSize& screen) const {
    size_t fixed = heading_.size() + 1;
    return screen.rows > fixed ? screen.rows - fixed : 1;
}

// rows_ is still empty here, since Add queues nothing before headed_ is set. Without this call a
// display of one line would show no row.
void Pager::End() {
    if (headed_ || !started_) return;
    headed_ = true;
    rows_.push_front(std::move(pending_));
    pending_.clear();
}

bool Pager::PageReady(const ScreenSize& screen, bool ended) const {
    return ended || rows_.size() >= Capacity(screen);
}

// A page filled exactly is ready but has nothing after it, hence > here and >= in PageReady.
bool Pager::MoreAfterPage(const ScreenSize& screen) const { return rows_.size() > Capacity(screen); }

// Only the heading and the current page count, so the limit for scrolling can change from page to
// page.
size_t Pager::Widest(const ScreenSize& screen) const {
    size_t widest = 0;
    for (const std::string& line : heading_) widest = std::max(widest, DisplayColumns(line));
    size_t shown = std::min(rows_.size(), Capacity(screen));
    for (size_t i = 0; i < shown; ++i) widest = std::max(widest, DisplayColumns(rows_[i]));
    return widest;
}

std::string Pager::Render(const ScreenSize& screen, const std::string& prompt) const {
    std::string out = "\x1b[H\x1b[2J";
    for (const std::string& line : heading_) out += CutToColumns(line, offset_, screen.columns) + "\r\n";
    size_t shown = std::min(rows_.size(), Capacity(screen));
    for (size_t i = 0; i < shown; ++i) out += CutToColumns(rows_[i], offset_, screen.columns) + "\r\n";
    // Rows wider than the screen: which columns are shown, first, where the narrowest screen
    // still has room for it.
    std::string line = prompt;
    size_t widest = Widest(screen);
    if (widest > screen.columns) {
        line = "[" + std::to_string(offset_ + 1) + "-" + std::to_string(std::min(widest, offset_ + screen.columns)) +
               "/" + std::to_string(widest) + " <>] " + prompt;
    }
    // Cut from column 0, not offset_, so the prompt stays put while the rows move. A line end
    // after it would scroll a full screen.
    return out + "\x1b[7m" + CutToColumns(line, 0, screen.columns) + "\x1b[0m";
}

// Needs the screen size Render was given, or rows would be skipped or shown twice.
void Pager::NextPage(const ScreenSize& screen) {
    size_t shown = std::min(rows_.size(), Capacity(screen));
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(shown));
}

// On 80 columns with a widest line of 195, steps to the right reach offsets 40, 80 and 115; steps
// back reach 75, 35 and 0.
void Pager::Scroll(int direction, const ScreenSize& screen) {
    size_t step = std::max<size_t>(1, screen.columns / 2);
    size_t widest = Widest(screen);
    size_t last = widest > screen.columns ? widest - screen.columns : 0;
    if (direction > 0) offset_ = std::min(last, offset_ + step);
    else offset_ = offset_ > step ? offset_ - step : 0;
}

}  // namespace vxfr
