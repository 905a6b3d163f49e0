// The catalogue's schema over time: a real catalogue of every schema that shipped (made by the
// kxtool of its day, tests/fixtures/README) opens, is brought up to date and answers as a new
// one does; the schema's text changes only with its version; the making of a catalogue waits for
// another program's write.
#include "catalog/catalog.h"
#include "catalog/catalogfile.h"
#include "common/fixtures.h"
#include "common/qstringprint.h"
#include "listfile/exactname.h"
#include "listfile/listfile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <thread>

using namespace kxtest;
using kx::catalog::Catalog;
using kx::catalog::OpenMode;

namespace {

// The version kSchemaVersion has now and the hash of the schema's text a new catalogue holds
// (see schemaText). A change of the schema changes the hash: bump the version, upgrade to it,
// make a fixture of the old version's last build (tests/fixtures/README) and record both here.
constexpr std::int64_t kVersion = 5;
constexpr const char* kSchemaHash = "51eb893885867d32";

std::int64_t userVersion(const std::string& db) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &s, nullptr);
    const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return v;
}

// Every table and index of the file, its type, names and text, in name order.
std::string schemaText(const std::string& db) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", -1,
                       &s, nullptr);
    std::string text;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c) {
            const auto* t = sqlite3_column_text(s, c);
            text +=
                (t ? reinterpret_cast<const char*>(t) : "NULL") + std::string(c < 3 ? "|" : "\n");
        }
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return text;
}

// What a catalogue answers: its lists, every name of each list's tree in walk order, and the rows
// of a few searches (names, comments, sizes).
std::vector<std::string> answers(const Catalog& catalog) {
    std::vector<std::string> out;
    for (const auto& list : catalog.lists()) {
        out.push_back(list.path + " " + std::to_string(list.entries));
        const auto tree = catalog.loadTree(list.id);
        for (std::uint32_t ord = 0;; ++ord) {
            const kx::Entry* e = kx::catalog::entryAtOrd(tree->root(), ord);
            if (!e) break;
            out.push_back(kx::nameUtf8(*e) + " " + std::to_string(e->size()));
        }
    }
    const auto search = [&](const char* mask, bool comments) {
        kx::EntryFilter f;
        f.setMaskText(mask);
        f.inComments = comments;
        catalog.findStored(f, [&](const auto&, const kx::catalog::StoredRow& r) {
            out.push_back(std::string(mask) + ": " + std::string(r.caption) + "|" +
                          std::string(r.name));
            return true;
        });
    };
    search("IMG", false);
    search("doc", false);
    search("photos", true);
    return out;
}

struct CatalogSchemaTest : ::testing::Test {
    QTemporaryDir dir;
    std::string db = (dir.path() + "/cat.sqlite").toStdString();
};

// Each fixture holds the sample list as added at /tmp/fixture/sample.kx by the build named in
// tests/fixtures/README; the list file itself is not needed to read the catalogue.
TEST_F(CatalogSchemaTest, ACatalogueOfEveryShippedSchemaOpensUpgradedWithItsRows) {
    const std::string list = "/tmp/fixture/sample.kx";
    std::filesystem::create_directories("/tmp/fixture");
    std::filesystem::copy_file(FENTARO_SOURCE_DIR "/fuzz/seeds/container/sample.kx", list,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string fresh = (dir.path() + "/fresh.sqlite").toStdString();
    const std::vector<std::string> expected = [&] {
        const auto made = Catalog::open(fresh);
        made->add(list);
        return answers(*made);
    }();
    ASSERT_GT(expected.size(), 1u + 22u + 3u);

    const struct {
        const char* file;
        std::int64_t version;
    } fixtures[] = {
        {"schema1-first.sqlite", 1}, {"schema1-folders.sqlite", 1}, {"schema1.sqlite", 1},
        {"schema2.sqlite", 2},       {"schema3.sqlite", 3},         {"schema4.sqlite", 4},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        std::filesystem::remove(db);
        std::filesystem::remove(db + ".names");
        std::filesystem::copy_file(std::string(FENTARO_FIXTURES "/") + f.file, db);
        ASSERT_EQ(userVersion(db), f.version);
        for (int open = 0; open < 2; ++open) { // upgraded, then opened as it is
            SCOPED_TRACE(open);
            const auto catalog = Catalog::open(db, OpenMode::existing);
            EXPECT_EQ(answers(*catalog), expected);
        }
        EXPECT_EQ(userVersion(db), kVersion);
        // The same tables as a new catalogue's, apart from where SQLite kept the line breaks
        // of the statements as the old builds wrote them.
        EXPECT_EQ(QString::fromStdString(schemaText(db)).simplified(),
                  QString::fromStdString(schemaText(fresh)).simplified());
    }
}

TEST_F(CatalogSchemaTest, TheSchemaTextChangesOnlyWithItsVersion) {
    Catalog::open(db);
    const QByteArray text = QByteArray::fromStdString(schemaText(db));
    const std::string hash =
        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    EXPECT_EQ(userVersion(db), kVersion) << "record the new version's schema hash beside it";
    EXPECT_EQ(hash, kSchemaHash) << "the schema changed without a new version:\n"
                                 << text.toStdString();
}

// Another program that takes the write lock right after a new catalogue's schema is made and
// before the switch to write-ahead logging: the open waits for it there too, as everywhere, and
// does not fail with "database is locked". Every connection made while the test runs traces its
// statements; the open's switch is the moment the other program (a connection of the test) takes
// the lock, for 300 ms.
struct WriterAtTheSwitch {
    static inline sqlite3* other = nullptr;
    static inline std::thread releaser;
    static int onStatement(unsigned, void*, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (releaser.joinable() || !std::strstr(sql, "journal_mode = WAL")) return 0;
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        releaser = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        return 0;
    }
    static int traced(sqlite3* db, char**, const sqlite3_api_routines*) {
        if (db != other) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
        return SQLITE_OK;
    }
};

TEST_F(CatalogSchemaTest, TheMakingWaitsForAWriterBeforeTheSwitchToTheLog) {
    kx::catalog::makePrivateFile(db);
    ASSERT_EQ(sqlite3_open(db.c_str(), &WriterAtTheSwitch::other), SQLITE_OK);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&WriterAtTheSwitch::traced));
    const auto started = std::chrono::steady_clock::now();
    const std::optional<kx::ErrorCode> error = errorOf([&] { Catalog::open(db)->lists(); });
    const auto waited = std::chrono::steady_clock::now() - started;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&WriterAtTheSwitch::traced));
    ASSERT_TRUE(WriterAtTheSwitch::releaser.joinable()) << "the open made no switch";
    WriterAtTheSwitch::releaser.join();
    sqlite3_close(WriterAtTheSwitch::other);
    EXPECT_FALSE(error) << int(*error);
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(userVersion(db), kVersion);
}

} // namespace
