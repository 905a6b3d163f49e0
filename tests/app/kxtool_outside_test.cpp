// What kxtool writes for programs outside: whole paths in the root's own style, the text export
// in UTF-8.
#include "app/catalogfixture.h"
#include "browser/document.h"
#include "listfile/codepage.h"
#include "query/belowroot.h"
#include "query/filter.h"

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

struct KxtoolOutsideTest : KxtoolCatalogTest {
    QString p(const QString& name) const { return dir.path() + "/" + name; }
};

} // namespace

// find --paths prints whole paths a shell or a file manager takes: "/" below a POSIX root, "\"
// below a drive (escaped as every cell is). The CSV's paths follow the same style.
TEST_F(KxtoolOutsideTest, WholePathsInTheRootsStyle) {
    TreeBuilder t{"/home/me/disks/usbA"};
    kx::Entry* music = t.folder(t.root(), "My Music");
    t.file(music, "Song.mp3", 10).dates("10.12.2026 20:52:30", "");
    const QString posix = p("usbA.kx");
    writeListFile(posix.toStdString(), t.tree(), true);
    // Below a drive an emptied folder name adds no second "\", and cells stay escaped.
    TreeBuilder w{"C:\\"};
    w.file(w.folder(w.root(), ""), "t\tb");
    const QString drive = p("drive.kx");
    writeListFile(drive.toStdString(), w.tree(), true);
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"find", posix, "song", "--paths"}, "/home/me/disks/usbA/My Music/Song.mp3\n"},
        {{"find", posix, "--mark", "0", "--paths", "--limit", "1"},
         "/home/me/disks/usbA/My Music\n"},
        {{"find", a, "b.jpg", "--paths"}, QString::fromUtf8("D:\\\\Фото\\\\b.jpg\n")},
        {{"find", drive, "b", "--paths"},
         R"(C:\\t\tb)"
         "\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = kxtool(c.args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    ASSERT_EQ(kxtool({"export", posix, p("usbA.csv"), "--csv"}).status, 0);
    EXPECT_EQ(readFile(p("usbA.csv").toStdString()),
              "path,kind,size,created,changed,attributes,mark,comment\r\n"
              "My Music,D,0,2003-02-01 04:05:06,2009-08-07 10:11:12,,0,\r\n"
              "My Music/Song.mp3,F,10,2026-12-10 20:52:30,,,0,\r\n");
}

// A search of many rows is printed in pieces made on several threads: every row still comes once,
// in the order of the search, with its own path, also across the pieces' ends.
TEST_F(KxtoolOutsideTest, ManyRowsComeWholeAndInOrder) {
    TreeBuilder t{"/srv"};
    nestedNames(t, 9000);
    const QString list = p("many.kx");
    writeListFile(list.toStdString(), t.tree(), true);
    const auto doc = kx::Document::open(list.toStdString());
    kx::EntryFilter filter;
    filter.setMaskText("имя");
    const kx::SearchResults found = kx::searchFiltered(doc->root(), filter);
    ASSERT_EQ(found.entries.size(), 9000u);
    QString rows, paths;
    for (const kx::Entry* e : found.entries) {
        rows += kx::fromAnsi(kx::captionBelowRoot(e)).replace("\\", "\\\\") + '\t' +
                QString::number((e->size() >> 10)) + '\n';
        paths += QString::fromStdString(kx::wholePath(e)) + '\n';
    }
    QString firstCells;
    for (const QString& row : kxtool({"find", list, QString::fromUtf8("имя")}).out.split('\n'))
        if (!row.isEmpty()) firstCells += row.section('\t', 0, 1) + '\n';
    EXPECT_TRUE(firstCells == rows);
    EXPECT_TRUE(kxtool({"find", list, QString::fromUtf8("имя"), "--paths"}).out == paths);
}

// export --utf8 writes the text export's very lines, converted from the list's code page.
TEST_F(KxtoolOutsideTest, TextExportInUtf8) {
    ASSERT_EQ(kxtool({"export", a, p("a.txt")}).status, 0);
    ASSERT_EQ(kxtool({"export", a, p("a8.txt"), "--utf8"}).status, 0);
    const std::string codePage = readFile(p("a.txt").toStdString());
    const std::string utf8 = readFile(p("a8.txt").toStdString());
    EXPECT_EQ(QString::fromStdString(utf8), kx::fromAnsi(codePage));
    EXPECT_NE(utf8.find("Фото\\b.jpg\r\n"), std::string::npos) << utf8;
    EXPECT_EQ(kxtool({"export", a, p("x.csv"), "--csv", "--utf8"}).status, 2);
}
