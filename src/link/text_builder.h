// Composes a request text into a fixed buffer. Pieces are appended while they fit; once one does
// not, the text is marked too long and nothing more is added, so that the caller refuses the
// text whole instead of sending a cut one.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vxfrpcs {

class TextBuilder {
public:
    // `capacity` counts the terminating zero.
    TextBuilder(char* buffer, size_t capacity) : text_(buffer), capacity_(capacity) {
        if (capacity_ > 0) text_[0] = '\0';
    }

    void Append(std::string_view piece) {
        if (tooLong_ || capacity_ == 0 || piece.size() > capacity_ - 1 - length_) {
            tooLong_ = true;
            return;
        }
        std::memcpy(text_ + length_, piece.data(), piece.size());
        length_ += piece.size();
        text_[length_] = '\0';
    }

    // The value between apostrophes, every apostrophe in it doubled, so that it stays data.
    void AppendQuoted(std::string_view value) {
        Append("'");
        for (size_t start = 0; start < value.size();) {
            size_t quote = value.find('\'', start);
            Append(value.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
            if (quote == std::string_view::npos) break;
            Append("'");
            start = quote + 1;
        }
        Append("'");
    }

    const char* text() const { return text_; }
    size_t length() const { return length_; }
    bool tooLong() const { return tooLong_; }

private:
    char* text_;
    size_t capacity_;
    size_t length_ = 0;
    bool tooLong_ = false;
};

// A zero-terminated text held in a field of `size` bytes that may lack its terminator.
inline std::string_view BoundedText(const char* text, size_t size) {
    return {text, strnlen(text, size)};
}

}  // namespace vxfrpcs
