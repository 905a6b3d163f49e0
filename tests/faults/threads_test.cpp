// Worker threads that cannot start: this test program puts its own pthread_create in front of
// the C library's, so that starting a thread fails with EAGAIN once a test's allowance is used up.
// The open, the save, the scan and the parallel deflate then do the threads' work on the calling
// thread (or on the workers that did start), with the same result; the job runner says so to its
// caller and is idle again.
#include "common/fixtures.h"
#include "faults_helpers.h"

#include "listfile/innerlist.h"
#include "listfile/listfile.h"
#include "listfile/scan.h"
#include "listfile/zip/deflater.h"
#include "support/gui/jobrunner.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fstream>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <zlib.h>

namespace {

// How many more threads may start: any number while negative.
std::atomic<int> threadsLeft{-1};
std::atomic<int> refused{0};

// Lets `n` more threads start (all when negative) for as long as it lives.
struct ThreadAllowance {
    explicit ThreadAllowance(int n) { threadsLeft = n; }
    ~ThreadAllowance() { threadsLeft = -1; }
};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    int left = threadsLeft.load();
    while (left > 0 && !threadsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        ++refused;
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attr, start, arg);
}

namespace {

using namespace kxfault;

std::size_t centralDirectory(const std::string& zip) {
    const auto* end = reinterpret_cast<const unsigned char*>(zip.data() + zip.size() - 22);
    return std::size_t(end[16]) | std::size_t(end[17]) << 8 | std::size_t(end[18]) << 16;
}

// Opens `list` (its entry is large enough for the inflate thread), saves it to `out` (large
// enough for several deflate threads where the machine has several cores) and returns the
// archive without its DOS times, which follow the clock.
std::string openAndSave(const std::string& list, const std::string& out) {
    kx::ListContainer container;
    auto tree = kx::openListFile(container, list);
    EXPECT_TRUE(kx::saveListFile(container, *tree, out));
    std::string zip = kxtest::readFile(out);
    zip.replace(10, 4, 4, '\0');
    zip.replace(centralDirectory(zip) + 12, 4, 4, '\0');
    return zip;
}

TEST(ThreadFaults, OpenAndSaveWorkOnTheCallingThreadWhenNoThreadStarts) {
    ScratchDir dir;
    const std::string list = dir / "big.kx";
    kx::writeNewListFile(*generatedTree(30000), list); // an 18 MB inner list
    const std::string out = dir / "out.kx";
    const std::string withThreads = openAndSave(list, out);

    std::optional<ThreadAllowance> none(0);
    const std::string alone = openAndSave(list, out);
    // A damaged list is still found out, on the calling thread.
    std::string bytes = kxtest::readFile(list);
    bytes[14] ^= 1; // the CRC in the local header and in the directory
    bytes[centralDirectory(bytes) + 16] ^= 1;
    kxtest::writeFile(dir / "damaged.kx", bytes);
    kx::ErrorCode code = kx::ErrorCode::other;
    try {
        kx::ListContainer container;
        kx::openListFile(container, dir / "damaged.kx");
    } catch (const kx::Error& e) {
        code = e.code();
    }
    none.reset();

    EXPECT_GT(refused.load(), 0);
    EXPECT_TRUE(alone == withThreads);
    EXPECT_EQ(code, kx::ErrorCode::crcMismatch);
}

// One raw deflate stream whatever number of workers started: none, some, or all.
TEST(ThreadFaults, TheParallelDeflateGivesTheSameStreamWithFewerWorkers) {
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "record " + std::to_string(i * 7919 % 100003) + " of the list\n";
    const auto deflated = [&text](int allowed) {
        std::optional<ThreadAllowance> allowance;
        if (allowed >= 0) allowance.emplace(allowed);
        std::string out;
        kx::zip::ParallelDeflate deflate(
            9, [&out](const std::uint8_t* p, std::size_t n) { out.append((const char*)p, n); },
            64 << 10);
        deflate.write(text.data(), text.size());
        deflate.finish();
        EXPECT_EQ(deflate.crc(), crc32(0, (const Bytef*)text.data(), uInt(text.size())));
        return out;
    };
    const std::string all = deflated(-1);
    const int before = refused;
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        EXPECT_TRUE(deflated(allowed) == all);
    }
    EXPECT_GT(refused.load(), before);
    // The stream is whole: it inflates to the text.
    std::string back(text.size(), '\0');
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    z.next_in = (Bytef*)all.data();
    z.avail_in = uInt(all.size());
    z.next_out = (Bytef*)back.data();
    z.avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflateEnd(&z);
    EXPECT_TRUE(back == text);
}

// The folders a scan's readers would read ahead are read by the writer itself: the same records.
TEST(ThreadFaults, AScanWithoutItsReadersWritesTheSameList) {
    ScratchDir dir;
    const std::string root = dir / "tree";
    ::mkdir(root.c_str(), 0755);
    for (int i = 0; i < 20; ++i) {
        const std::string folder = root + "/f" + std::to_string(i);
        ::mkdir(folder.c_str(), 0755);
        ::mkdir((folder + "/inner").c_str(), 0755);
        for (int j = 0; j < 5; ++j)
            std::ofstream(folder + "/inner/file" + std::to_string(j)) << std::string(j * 100, 'x');
    }
    const auto scanned = [&root](int allowed) {
        std::optional<ThreadAllowance> allowance;
        if (allowed >= 0) allowance.emplace(allowed);
        kx::ScanOptions options;
        options.label = "scan";
        options.threads = 4;
        kx::StringSink sink;
        const kx::ScanReport report = kx::scanFolderInto(root, sink, options);
        EXPECT_EQ(report.entries, 1u + 20u * 7u);
        return sink.data();
    };
    const std::string all = scanned(-1);
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        EXPECT_TRUE(scanned(allowed) == all);
    }
}

// A job whose thread cannot start is refused to the caller at once; the runner is idle again,
// neither the job nor its continuation runs, and the next job runs as usual.
TEST(ThreadFaults, TheJobRunnerSaysWhenNoThreadStartsAndStaysUsable) {
    int argc = 1;
    char name[] = "threads_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    kx::ui::JobRunner jobs;
    QSignalSpy busy(&jobs, &kx::ui::JobRunner::busyChanged);
    bool ran = false, continued = false;
    {
        ThreadAllowance none(0);
        EXPECT_THROW(jobs.run([&] { ran = true; }, [&](auto&) { continued = true; }),
                     std::system_error);
    }
    EXPECT_FALSE(jobs.busy());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran || continued);

    QSignalSpy finished(&jobs, &kx::ui::JobRunner::finished);
    int value = 0;
    jobs.run([] { return 7; }, [&](kx::ui::JobOutcome<int>& outcome) { value = outcome.get(); });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(jobs.busy());
}

} // namespace
