// Pieces of text made on worker threads, written in order on the thread that adds them.
#include "support/orderedtext.h"

#include <algorithm>
#include <system_error>

namespace kx {

OrderedText::OrderedText(Write write, unsigned workers)
    : m_write(std::move(write)),
      m_wanted(workers ? workers : std::clamp(std::thread::hardware_concurrency(), 1u, 8u)),
      m_window(2 * std::size_t(m_wanted)) {}

OrderedText::~OrderedText() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_workToDo.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void OrderedText::start() {
    m_started = true;
    try {
        for (unsigned i = 0; i < m_wanted; ++i)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer workers, or none: then add() makes each piece itself.
    }
}

void OrderedText::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Piece* piece = nullptr;
        m_workToDo.wait(lock, [&] {
            if (m_stopping) return true;
            for (Piece& p : m_pieces) {
                if (!p.claimed) {
                    piece = &p;
                    return true;
                }
            }
            return false;
        });
        if (m_stopping) return;
        piece->claimed = true;
        lock.unlock();
        // The deque only grows at its back and loses its front once a piece is written, so
        // `piece` stays where it is while it is made.
        try {
            piece->make(piece->text);
        } catch (...) {
            piece->error = std::current_exception();
        }
        piece->make = nullptr; // what it captured goes with it
        lock.lock();
        piece->made = true;
        m_pieceMade.notify_all();
    }
}

bool OrderedText::writeFirst(bool wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_pieces.empty()) return false;
    Piece& first = m_pieces.front();
    if (m_threads.empty() && !first.claimed) {
        // No workers: made here.
        first.claimed = true;
        lock.unlock();
        try {
            first.make(first.text);
        } catch (...) {
            first.error = std::current_exception();
        }
        lock.lock();
        first.made = true;
    }
    if (!first.made) {
        if (!wait) return false;
        m_pieceMade.wait(lock, [&] { return first.made; });
    }
    // Only this thread takes pieces off the front: `first` is written outside the lock.
    lock.unlock();
    if (first.error) std::rethrow_exception(first.error);
    m_write(first.text);
    lock.lock();
    // Its buffer goes to a later piece: text is made in memory already in use, not in new pages
    // the kernel has to clear.
    first.text.clear();
    m_spare.push_back(std::move(first.text));
    m_pieces.pop_front();
    return true;
}

void OrderedText::add(Make make) {
    if (!m_started) start();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Piece piece;
        piece.make = std::move(make);
        if (!m_spare.empty()) {
            piece.text = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_pieces.push_back(std::move(piece));
    }
    m_workToDo.notify_one();
    while (writeFirst(false)) {
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pieces.size() <= m_window) break;
        }
        writeFirst(true);
    }
}

void OrderedText::finish() {
    while (writeFirst(true)) {
    }
}

} // namespace kx
