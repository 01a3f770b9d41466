#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace velmora {

// Turns the bytes a child process writes to one pipe into text lines.
//
// Lines end at LF, VT, FF, CR (CR LF counts once), NEL, U+2028 and U+2029;
// empty lines are dropped. A line or a UTF-8 sequence that a read cuts in two
// is carried over to the next read, so a line reaches the handler whole no
// matter how the child's writes were split. Bytes that can never be valid
// UTF-8 are dropped one by one and the rest of the line is kept.
//
// A line longer than maxLineBytes is cut there, at a character's start, and
// the rest of it up to its separator is dropped: a child that writes without
// ever ending a line costs no more memory than that.
class LineSplitter {
public:
    using Handler = std::function<void(const QString&)>;

    static constexpr std::size_t maxLineBytes = 64 * 1024;

    explicit LineSplitter(Handler handler);

    void feed(const char* data, std::size_t size);
    // End of the stream: delivers a last line that had no separator. An
    // unfinished UTF-8 sequence at the very end is invalid and dropped.
    void finish();

private:
    void appendCodePoint(char32_t c, const char* bytes, std::size_t length);
    void endLine();

    Handler m_handler;
    std::string m_line;     // valid UTF-8 of the current line
    std::string m_pending;  // start of a UTF-8 sequence that the last read cut off
    bool m_cut = false;     // the current line reached the limit: the rest of it is dropped
};

}  // namespace velmora
