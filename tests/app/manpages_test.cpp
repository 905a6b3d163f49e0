// The manual pages keep up with the program: every kxtool command and option its help lists is in
// kxtool.1, every key and command of the viewer's command window is in fentaro-light.1, and both
// pages format without a warning.
#include "app/catalogfixture.h"
#include "browser/gui/commandwindow.h"
#include "browser/gui/infofileform.h"
#include "support/strings.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

QString manualPath(const char* name) {
    return QStringLiteral(FENTARO_SOURCE_DIR "/data/") + QLatin1String(name);
}

// The page's text as its reader sees the words: requests without their names, font changes
// dropped, "\-" a hyphen and "\e" a backslash.
QString readableText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList lines;
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".\\\""))) continue;
        if (line.startsWith(QLatin1Char('.')))
            line = line.section(QLatin1Char(' '), 1); // ".BI scan FOLDER" -> "scan FOLDER"
        line.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP]|\\&|")")));
        line.replace(QLatin1String("\\-"), QLatin1String("-"));
        line.replace(QLatin1String("\\e"), QLatin1String("\\"));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Whether `word` stands in `text` on its own, not as a piece of a longer word, option or key.
bool mentions(const QString& text, const QString& word,
              QRegularExpression::PatternOptions options = {}) {
    const QString edge = QStringLiteral("[A-Za-z0-9+-]");
    const QRegularExpression re(
        QStringLiteral("(?<!%1)%2(?!%1)").arg(edge, QRegularExpression::escape(word)), options);
    return re.match(text).hasMatch();
}

// The rows of a section of a help text ("Commands:", "Options:"): the left column of each.
QStringList sectionRows(const QString& help, const QString& title) {
    QStringList rows;
    bool inside = false;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line == title) {
            inside = true;
        } else if (inside && line.startsWith(QLatin1String("  ")) &&
                   !line.startsWith(QLatin1String("   "))) {
            rows << line.mid(2).section(QLatin1String("  "), 0, 0);
        } else if (inside && !line.startsWith(QLatin1String("   "))) {
            inside = false;
        }
    }
    return rows;
}

struct Usage {
    QStringList commands; // "find", "catalog dups"
    QStringList options;  // "--limit", "-h"
};

// Every command that `kxtool --help` lists, with the commands below it, and every option their
// helps list.
void collect(const QStringList& command, Usage& usage) {
    const ToolRun r = kxtool(command + QStringList{QStringLiteral("--help")});
    ASSERT_EQ(r.status, 0) << command.join(' ').toStdString() << ": " << r.err.toStdString();
    static const QRegularExpression optionWord(QStringLiteral("^-{1,2}[A-Za-z0-9][A-Za-z0-9-]*$"));
    for (const QString& row : sectionRows(r.out, QStringLiteral("Options:")))
        for (const QString& word : row.split(QRegularExpression(QStringLiteral("[ ,]+"))))
            if (optionWord.match(word).hasMatch() && !usage.options.contains(word))
                usage.options << word;
    for (const QString& name : sectionRows(r.out, QStringLiteral("Commands:"))) {
        usage.commands << (command + QStringList{name}).join(QLatin1Char(' '));
        collect(command + QStringList{name}, usage);
    }
}

} // namespace

TEST(ManualPages, KxtoolPageNamesEveryCommandAndOption) {
    Usage usage;
    collect({}, usage);
    // The table is all there: a command of each kind and a command below catalog.
    for (const char* known : {"info", "scan", "help", "catalog dups"})
        EXPECT_TRUE(usage.commands.contains(QLatin1String(known))) << known;
    for (const char* known : {"--help", "-h", "--limit", "--db", "--cross-file-systems"})
        EXPECT_TRUE(usage.options.contains(QLatin1String(known))) << known;

    const QString page = readableText(manualPath("kxtool.1"));
    for (const QString& command : usage.commands)
        EXPECT_TRUE(mentions(page, QStringLiteral("kxtool ") + command))
            << "kxtool.1 does not show \"kxtool " << command.toStdString() << "\"";
    for (const QString& option : usage.options)
        EXPECT_TRUE(mentions(page, option))
            << "kxtool.1 does not mention the option " << option.toStdString();
}

// The command window lists the real main window's commands with their keys, as the window
// writes them: the page names each command (in English) and each of its keys.
TEST(ManualPages, ViewerPageNamesEveryKeyOfTheCommandWindow) {
    kx::ui::setLanguageCode(QStringLiteral("eng"));
    kx::TInfoFileForm window;
    window.show(); // the commands get their names when the window is first shown
    ASSERT_GE(window.commands().size(), 20);

    const QString page = readableText(manualPath("fentaro-light.1"));
    int keys = 0;
    for (const QAction* action : window.commands()) {
        QString name = action->text();
        name.remove(QLatin1Char('&'));
        EXPECT_TRUE(mentions(page, name, QRegularExpression::CaseInsensitiveOption))
            << "fentaro-light.1 does not name the command " << name.toStdString();
        const QString shown = kx::CommandWindow::keysOf(*action);
        for (const QString& key : shown.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            ++keys;
            EXPECT_TRUE(mentions(page, key)) << "fentaro-light.1 does not give the key "
                                             << key.toStdString() << " of " << name.toStdString();
        }
    }
    EXPECT_GE(keys, 25);
}

// Both pages format without a warning (groff is installed by scripts/setup).
TEST(ManualPages, PagesFormatWithoutWarnings) {
    for (const char* name : {"kxtool.1", "fentaro-light.1"}) {
        QProcess groff;
        groff.setProcessChannelMode(QProcess::MergedChannels);
        groff.start(QStringLiteral("groff"),
                    {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                     QStringLiteral("-z"), manualPath(name)});
        ASSERT_TRUE(groff.waitForFinished(30000)) << "groff did not run: is groff-base installed?";
        EXPECT_EQ(groff.exitCode(), 0) << name;
        EXPECT_EQ(groff.readAll().toStdString(), "") << name;
    }
}
