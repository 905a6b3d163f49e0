// Long text made in pieces on worker threads and written in order: the rows of a search or an
// export, where making each row's text costs more than writing it.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kx {

// The thread that adds the pieces also writes them, in the order they were added, while the
// workers make the next ones. At most a few pieces wait made and unwritten, so memory stays
// within a few times a piece's text, however long the whole text is. A piece's make() must only
// read what it shares with the others (a tree's const calls: entry.h) and may throw: the
// exception comes out of the add() or finish() that would have written the piece. A write that
// throws stops the work the same way. Where no thread can start, pieces are made where they are
// added.
class OrderedText {
public:
    // Appends a piece's text to `out` (empty when handed over).
    using Make = std::function<void(std::string& out)>;
    using Write = std::function<void(std::string_view text)>;

    // `workers`: how many threads make pieces; 0 for one per core (at most eight).
    explicit OrderedText(Write write, unsigned workers = 0);
    // Stops the workers (after the pieces they are making); what is not written is dropped.
    ~OrderedText();
    OrderedText(const OrderedText&) = delete;
    OrderedText& operator=(const OrderedText&) = delete;

    // Queues a piece; writes the pieces that are ready; waits while too many are waiting.
    void add(Make make);
    // Writes every piece added, waiting for those still being made.
    void finish();

private:
    struct Piece {
        Make make;
        std::string text;
        std::exception_ptr error;
        bool claimed = false, made = false;
    };
    void work();
    void start();
    // Writes the first piece once it is made (waiting for it when `wait`); false when it is not.
    bool writeFirst(bool wait);

    Write m_write;
    unsigned m_wanted;
    std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_workToDo, m_pieceMade;
    std::deque<Piece> m_pieces;       // added and not yet written, oldest first
    std::vector<std::string> m_spare; // the buffers of pieces written, emptied
    bool m_stopping = false, m_started = false;
    std::vector<std::thread> m_threads;
};

} // namespace kx
