// The main window's text and CSV export, its printing and the copied paths.
#include "browser/gui/exportcontroller.h"

#include "browser/gui/windowcontext.h"
#include "output/csvexport.h"
#include "output/printing.h"
#include "output/textexport.h"
#include "query/belowroot.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace kx {

namespace {
// A print of more pages first says how many and asks.
constexpr int kPagesPrintedWithoutAsking = 50;
} // namespace

// Each command gets its shortcut here: Ctrl+P prints, Ctrl+E exports text, Ctrl+Shift+E exports
// CSV and Ctrl+C copies paths.
ExportController::ExportController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    printAction = m_c.command(ui::Cap::print, {K(Qt::CTRL | Qt::Key_P)}, [this] { printClick(); });
    exportTextAction = m_c.command(ui::Cap::exportTextTitle, {K(Qt::CTRL | Qt::Key_E)},
                                   [this] { saveTextClick(); });
    exportCsvAction = m_c.command(ui::Cap::exportCsvTitle, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
                                  [this] { saveCsvClick(); });
    copyPathsAction =
        m_c.command(ui::Cap::copyPaths, {K(Qt::CTRL | Qt::Key_C)}, [this] { copyPathsClick(); });
}

void ExportController::copyPathsClick() {
    QStringList paths;
    // Rows without an entry are skipped. When no path remains, nothing is set, so the clipboard
    // keeps what it held.
    for (int row : m_c.selectedRows())
        if (const Entry* e = m_c.model()->entryAt(row))
            paths << QString::fromStdString(wholePath(e));
    if (!paths.isEmpty()) QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
}

QString ExportController::chooseExportFile(const QString& title, const QString& filter,
                                           const QString& extension) {
    const ui::StringTables& t = m_c.tables();
    FolderModel* folders = m_c.folders();
    // The proposed name comes from the caption the folder model shows for its root. It is placed
    // in the folder of the list file.
    const QString proposedName = out::proposedExportName(
        folders->data(folders->indexOf(folders->root()), Qt::DisplayRole).toString(), extension);
    const QString proposed = QFileInfo(m_c.listFilePath()).dir().filePath(proposedName);
    QString chosen =
        m_c.dialogs().getSaveFileName(&m_c.window(), title, proposed, qtFileFilter(filter));
    if (chosen.isEmpty()) return chosen;
    // The extension is applied before the existence check, so the replace question is about the
    // file that will really be written.
    chosen = out::withTxtExtension(chosen, extension);
    // Any answer but Yes gives the empty text, which every caller treats as a cancel.
    if (QFileInfo::exists(chosen) &&
        m_c.dialogs().question(&m_c.window(), t.message(ui::Msg::questionTitle),
                               t.message(ui::Msg::replaceFile), false) != UserDialogs::Answer::Yes)
        return QString();
    return chosen;
}

void ExportController::runAndTell(const QString& caption, std::function<bool()> work) {
    // The work's bool result is not looked at. Only an Error thrown by the job reaches the user,
    // as a message without the file's path.
    m_c.run(JobView::progressWindow, caption, std::move(work), [this](bool, auto& outcome) {
        // A cancelled job needs no word; a failed one is told without a path.
        try {
            outcome.get();
        } catch (const Error& e) {
            m_c.showMessage(m_c.errorMessage(e), UserDialogs::Icon::Error);
        }
    });
}

void ExportController::saveTextClick() {
    const ui::StringTables& t = m_c.tables();
    if (!m_c.root()) {
        m_c.showMessage(t.message(ui::Msg::nothingToExport));
        return;
    }
    // In search mode the text export does nothing and says nothing; printClick does the same.
    if (m_c.navigator().searchMode()) return;
    const QString chosen = chooseExportFile(t.caption(ui::Cap::exportTextTitle),
                                            QStringLiteral("*.TXT|*.txt"), QStringLiteral("txt"));
    if (chosen.isEmpty()) return;
    const Progress progress = m_c.progressCallback();
    const Entry* root = m_c.root();
    const QString listFile = m_c.listFilePath();
    // The root, the file name, the progress callback and the list path are taken on the window
    // thread and copied into the job.
    runAndTell(t.message(ui::Msg::exportTextProgress),
               [=] { return out::exportToFile(root, chosen, progress, listFile); });
}

void ExportController::saveCsvClick() {
    const ui::StringTables& t = m_c.tables();
    if (!m_c.root()) {
        m_c.showMessage(t.message(ui::Msg::nothingToExport));
        return;
    }
    // The answer is the index of the button chosen: 0 is the shown rows, 1 is the whole list.
    // Cancel (2), or any other value, ends the export before a file is asked for.
    const int which = m_c.dialogs().choose(
        &m_c.window(), t.caption(ui::Cap::exportCsvTitle), t.message(ui::Msg::csvWhichRows),
        {t.caption(ui::Cap::shownRows), t.caption(ui::Cap::wholeList),
         t.caption(ui::Cap::cancelDialog)});
    if (which != 0 && which != 1) return;
    const QString chosen =
        chooseExportFile(t.caption(ui::Cap::exportCsvTitle), t.caption(ui::Cap::csvFileFilter),
                         QStringLiteral("csv"));
    if (chosen.isEmpty()) return;
    const Progress progress = m_c.progressCallback();
    const QString listFile = m_c.listFilePath();
    if (which == 0) {
        // The rows as they are shown: sorted when sorted, the ".." row left out.
        const std::vector<Entry*> rows = m_c.model()->shownEntries();
        runAndTell(t.message(ui::Msg::exportCsvProgress),
                   [=] { return out::exportCsvRowsToFile(rows, chosen, progress, listFile); });
    } else {
        const Entry* root = m_c.root();
        runAndTell(t.message(ui::Msg::exportCsvProgress), [=] {
            // The whole list is written from the root with a default-constructed EntryFilter.
            return out::exportCsvToFile(root, EntryFilter(), chosen, progress, listFile);
        });
    }
}

void ExportController::printClick() {
    const ui::StringTables& t = m_c.tables();
    if (!m_c.root()) {
        m_c.showMessage(t.message(ui::Msg::nothingToPrint));
        return;
    }
    if (m_c.navigator().searchMode()) return;
    // The printer is checked before any lines are gathered, so a missing printer costs no job.
    if (!m_c.dialogs().hasDefaultPrinter()) {
        m_c.showMessage(t.message(ui::Msg::noDefaultPrinter), UserDialogs::Icon::Error);
        return;
    }
    // The lines are gathered and measured on the printer away from this thread.
    struct Gathered {
        QStringList lines;
        int pages = 0;
    };
    UserDialogs* dialogs = &m_c.dialogs();
    m_c.run(
        JobView::cursor, QString(),
        [entries = m_c.model()->rowEntries(), dialogs]() mutable {
            Gathered g;
            g.lines =
                out::collectPrintLines(ChildList(entries.data(), std::uint32_t(entries.size())));
            // Pages are counted only when there are lines. With no lines, pages stays 0 and print
            // reports that there is nothing to print.
            if (!g.lines.isEmpty()) g.pages = dialogs->pageCountOnDefaultPrinter(g.lines);
            return g;
        },
        [this](bool, auto& outcome) {
            // The result comes back on the window thread; the cancelled flag is not looked at
            // here.
            const Gathered& g = outcome.get();
            print(g.lines, g.pages);
        });
}

void ExportController::print(const QStringList& lines, int pages) {
    const ui::StringTables& t = m_c.tables();
    if (lines.isEmpty()) {
        m_c.showMessage(t.message(ui::Msg::noFilesToPrint));
        return;
    }
    // For example, 51 pages brings up the question, while 50 pages are printed without asking.
    if (pages > kPagesPrintedWithoutAsking &&
        m_c.dialogs().question(&m_c.window(), t.message(ui::Msg::questionTitle),
                               t.message(ui::Msg::printPagesQuestion).arg(pages),
                               false) != UserDialogs::Answer::Yes)
        return;
    // A cancelled job prints nothing and needs no word; a refused one is reported.
    const Progress progress = m_c.progressCallback();
    UserDialogs* dialogs = &m_c.dialogs();
    const QString jobName = ui::applicationTitle();
    // The lines, the job name and the progress callback are captured by copy, so the job does not
    // depend on this call's locals.
    runAndTell(t.message(ui::Msg::printProgress), [dialogs, lines, jobName, progress] {
        return dialogs->printOnDefaultPrinter(lines, jobName, progress);
    });
}

} // namespace kx
