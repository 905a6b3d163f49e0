// Buffered writing to a file descriptor, flushed to the device behind the writing.
#include "listfile/io/filesink.h"

#include "listfile/io/error.h"
#include "listfile/io/fd.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kx::io {

namespace {

// A long file is flushed to its device in steps of this many bytes while it is written, so that
// the flush at its end has only the last step left: a device with a cache of its own writes
// everything since the last flush when it is told, and a file of a few hundred megabytes would
// otherwise wait a good part of a second at its end.
constexpr std::uint64_t kFlushStep = 32 << 20;

} // namespace

// A thread that flushes the file whenever another step has been written.
struct FileSink::Flusher {
    explicit Flusher(int fd) : fd(fd) {}
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            more.wait(lock, [&] { return stopping || written - flushed >= kFlushStep; });
            if (stopping) return;
            const std::uint64_t target = written;
            lock.unlock();
            const int failed = ::fdatasync(fd) != 0 && errno != EINVAL ? errno : 0;
            lock.lock();
            // A failure may be told only once: kept for finish(), whose own flush could pass.
            if (failed && !error) error = failed;
            flushed = target;
        }
    }
    // Stops the thread after the flush it is in; the first failure it saw, or 0.
    int stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        more.notify_one();
        if (thread.joinable()) thread.join();
        return error;
    }

    int fd;
    std::mutex mutex;
    std::condition_variable more;
    std::uint64_t written = 0, flushed = 0;
    bool stopping = false;
    int error = 0;
    std::thread thread;
};

FileSink::FileSink(int fd, std::string path, std::size_t bufferSize)
    : m_fd(fd), m_path(std::move(path)), m_buf(bufferSize) {}

FileSink::~FileSink() {
    if (m_flusher) m_flusher->stop();
}

void FileSink::flushBuffer() {
    writeOut(m_buf.data(), m_len);
    m_len = 0;
}

void FileSink::writeOut(const void* data, std::size_t n) {
    writeAll(m_fd, data, n, m_path);
    m_written += n;
    if (!m_flusher && m_written >= kFlushStep) {
        auto flusher = std::make_unique<Flusher>(m_fd);
        try {
            flusher->thread = std::thread([f = flusher.get()] { f->run(); });
            m_flusher = std::move(flusher);
        } catch (const std::system_error&) {
            // No thread: finish() flushes it all.
        }
    }
    if (m_flusher) {
        {
            std::lock_guard<std::mutex> lock(m_flusher->mutex);
            m_flusher->written = m_written;
        }
        m_flusher->more.notify_one();
    }
}

void FileSink::write(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (m_len == 0 && n >= m_buf.size()) {
        // A large piece goes out as it is, not through the buffer.
        writeOut(p, n);
        return;
    }
    while (n > 0) {
        const std::size_t k = std::min(n, m_buf.size() - m_len);
        std::memcpy(m_buf.data() + m_len, p, k);
        m_len += k;
        p += k;
        n -= k;
        if (m_len == m_buf.size()) flushBuffer();
    }
}

void FileSink::finish() {
    flushBuffer();
    if (m_flusher) {
        const int error = m_flusher->stop();
        m_flusher.reset();
        if (error) {
            errno = error;
            throwSystemError(ErrorCode::writeFailed, m_path);
        }
    }
    syncFile(m_fd, m_path);
}

} // namespace kx::io
