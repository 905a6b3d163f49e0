// The catalogue's search as you type on its own thread: every request gets its own answer, however
// fast they come, and a search never makes the name index itself.
#include "catalog/catalog.h"
#include "catalog/gui/catalogsearch.h"
#include "common/treebuilder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kxtest;

namespace {

constexpr int kFiles = 3000;

class CatalogSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files "f0.dat" to "f2999.dat": a mask of digits finds a number of them known here.
        TreeBuilder t{"D:\\"};
        for (int i = 0; i < kFiles; ++i) {
            names.push_back("f" + std::to_string(i) + ".dat");
            t.file(t.root(), names.back(), 1);
        }
        const std::string list = dir.filePath("disk.kx").toStdString();
        writeListFile(list, t.tree(), true);
        db = dir.filePath("catalog.sqlite").toStdString();
        const auto catalog = kx::catalog::Catalog::open(db);
        catalog->add(list);
        catalog->prepareSearch();
        search.setReceiver([this](kx::CatalogBatch& b) {
            if (b.done) last = b;
        });
    }
    std::size_t expected(const std::string& mask) const {
        std::size_t n = 0;
        for (const std::string& name : names)
            n += name.find(mask) != std::string::npos;
        return n;
    }
    void start(const std::string& mask) {
        kx::EntryFilter filter;
        filter.setMaskText(mask);
        search.start(db, filter, 100, false);
    }
    bool waitForAnswer() {
        QDeadlineTimer deadline(30000);
        while (search.running()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    QTemporaryDir dir;
    std::string db;
    std::vector<std::string> names;
    kx::CatalogSearch search;
    kx::CatalogBatch last;
};

// One request after another, each started as soon as the one before has answered: the worker
// takes each while it is still finishing the one before, so a request that it took before the
// generation wanted was published would end at once with no rows.
TEST_F(CatalogSearchTest, EachRequestAnsweredInTurnFindsItsRows) {
    for (int k = 1; k <= 80; ++k) {
        const std::string mask = std::to_string(k);
        start(mask);
        ASSERT_TRUE(waitForAnswer()) << mask;
        EXPECT_FALSE(last.error) << mask;
        EXPECT_EQ(last.found, expected(mask)) << mask;
        EXPECT_EQ(last.generation, search.generation()) << mask;
    }
}

// Requests fired faster than the worker answers, now and then with a stop between: only the
// newest one's answer arrives, and it is that request's.
TEST_F(CatalogSearchTest, ABurstOfRequestsIsAnsweredByTheNewestAlone) {
    for (int round = 0; round < 20; ++round) {
        std::string mask;
        for (int k = 0; k < 15; ++k) {
            mask = std::to_string(round * 15 + k + 1);
            start(mask);
            if (k % 4 == 0) QCoreApplication::processEvents();
            if (k == 7) search.stop();
        }
        ASSERT_TRUE(waitForAnswer()) << mask;
        QTest::qWait(5); // batches of older requests still on their way are dropped
        EXPECT_EQ(last.found, expected(mask)) << mask;
        EXPECT_EQ(last.generation, search.generation()) << mask;
    }
}

// A search never makes the name index: with the index out of date it ends at once, saying so;
// once the index is made, the same search answers.
TEST_F(CatalogSearchTest, AStaleIndexIsToldNotMade) {
    TreeBuilder t{"E:\\"};
    t.file(t.root(), "f77 more.dat", 1);
    const std::string other = dir.filePath("other.kx").toStdString();
    writeListFile(other, t.tree(), true);
    const auto catalog = kx::catalog::Catalog::open(db);
    catalog->add(other);
    start("77");
    ASSERT_TRUE(waitForAnswer());
    EXPECT_TRUE(last.indexStale);
    EXPECT_EQ(last.found, 0u);
    EXPECT_TRUE(last.rows.empty());

    ASSERT_TRUE(catalog->prepareSearch());
    start("77");
    ASSERT_TRUE(waitForAnswer());
    EXPECT_FALSE(last.indexStale);
    EXPECT_EQ(last.found, expected("77") + 1);
}

} // namespace
