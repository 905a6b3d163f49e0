// What the parts of the main window share: the open list, the views, the commands and the jobs.
#include "browser/gui/windowcontext.h"

#include "browser/gui/errorrows.h"
#include "browser/marks.h"
#include "query/gui/filterfields.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace kx {

std::string localPath(const QString& path) {
    // The bytes come from QFile::encodeName, so errorWithPath can turn them back with
    // QFile::decodeName.
    return QFile::encodeName(path).toStdString();
}

// A null `dialogs` gets the real UserDialogs. The progress display is made with the window as its
// parent.
WindowContext::WindowContext(QWidget& window, std::unique_ptr<UserDialogs> dialogs)
    : m_window(window), m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<UserDialogs>()),
      m_progress(&window), m_jobs(std::make_unique<ui::JobRunner>()) {
    // The commands are turned on or off before any part hears busyChanged, so every listener sees
    // the actions in their final state.
    connect(m_jobs.get(), &ui::JobRunner::busyChanged, this, [this](bool busy) {
        enableCommands();
        emit busyChanged(busy);
    });
    // A job that reports how far it has come (done of total) moves the progress window's bar.
    connect(m_jobs.get(), &ui::JobRunner::progressed, this,
            [this](quint64 done, quint64 total) { m_progress.report(done, total); });
}

WindowContext::~WindowContext() {
    // The body runs before any member is destroyed, so a running job ends while the document and
    // the progress display still exist.
    m_jobs->waitForDone();
}

void WindowContext::replaceList(std::unique_ptr<Document> doc, const QString& path, bool readOnly) {
    // The views let go of the old Entries here, before the move assignment destroys the old
    // Document.
    emit listClosing();
    m_doc = std::move(doc);
    m_listFilePath = path;
    m_readOnly = readOnly;
    // The commands are re-enabled here so the new read-only state takes effect. A null `doc` is
    // allowed, and then no changed signal is connected.
    enableCommands();
    if (m_doc) connect(m_doc.get(), &Document::changed, this, &WindowContext::listChanged);
    emit listShown();
}

// ---------------------------------------------------------------- the views

void WindowContext::setViews(QTreeView* tree, FolderModel* folders, QTreeView* list,
                             DetailModel* model, QStatusBar* statusBar) {
    m_tree = tree;
    m_folders = folders;
    m_list = list;
    m_model = model;
    m_statusBar = statusBar;
}

const Entry* WindowContext::selectedNode() const {
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    // The first selected row of the folder tree, or null when nothing is selected.
    return rows.isEmpty() ? nullptr : FolderModel::entryOf(rows.first());
}

std::vector<int> WindowContext::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : m_list->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // Rows are sorted because the selection model lists them in the order they were selected, not
    // by row number.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int WindowContext::firstSelectedRow() const {
    int first = -1;
    // This takes the smallest top of all selection ranges without building the row list, and stays
    // -1 when nothing is selected.
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

int WindowContext::firstSelectedListRow() const {
    const int first = firstSelectedRow();
    // The model turns a row as shown, which may be sorted, into the row in the list's own order.
    return first < 0 ? -1 : m_model->listRow(first);
}

std::vector<int> WindowContext::selectedListRows() const {
    std::vector<int> rows;
    for (int row : selectedRows())
        rows.push_back(m_model->listRow(row));
    // The mapping can reorder the rows, so they are sorted again.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<Entry*> WindowContext::selectedRowEntries() const {
    return selectedEntries(m_model->rowEntries(), selectedListRows(), m_model->hasUpRow(), false);
}

// ---------------------------------------------------------------- commands

QAction* WindowContext::command(ui::Cap name, const QList<QKeySequence>& keys,
                                const std::function<void()>& run, bool edits,
                                std::optional<ui::Hint> hint) {
    // The window owns the action. Adding it to the window makes its keys work even when no menu or
    // toolbar shows it.
    auto* a = new QAction(&m_window);
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(a);
    // Every trigger goes through guarded, so a command neither runs during a job nor lets an error
    // escape.
    connect(a, &QAction::triggered, this, [this, run] { guarded(run); });
    // Each action is kept with its caption, hint and edits flag, so applyTexts and enableCommands
    // can reach it later.
    m_named.push_back({a, name, hint, edits});
    m_commands << a;
    return a;
}

void WindowContext::applyTexts() {
    for (const Named& n : m_named) {
        n.action->setText(m_tables.caption(n.name));
        // A command with no hint keeps whatever tooltip it has.
        if (n.hint) n.action->setToolTip(m_tables.hint(*n.hint));
    }
    emit textsChanged();
}

void WindowContext::enableCommands() {
    const bool jobRuns = busy();
    for (const Named& n : m_named)
        n.action->setEnabled(!jobRuns && !(m_readOnly && n.edits));
}

// ---------------------------------------------------------------- jobs

std::function<bool()> WindowContext::stopToken() {
    // The function holds a pointer into m_progress, so it must not outlive this context. The
    // worker reads the flag atomically.
    std::atomic<bool>* abort = &m_progress.abortFlag();
    return [abort] { return abort->load(); };
}

void WindowContext::guarded(const std::function<void()>& command) {
    if (busy()) return; // a job runs: the window takes no command until it has ended
    try {
        command();
    } catch (const Error& e) {
        // The window is enabled again, since the command may have disabled it before it threw.
        m_window.setEnabled(true);
        showError(e);
    } catch (const std::exception& e) {
        m_window.setEnabled(true);
        // Any other std::exception is reported as ErrorCode::other with its what() text. Other
        // kinds of exception are not caught here.
        showError(Error(ErrorCode::other, {}, 0, e.what()));
    }
}

void WindowContext::beginJobView(JobView view, const QString& text) {
    // The active window is remembered before the panel or the progress window takes the
    // activation.
    m_activeBefore = QApplication::activeWindow();
    switch (view) {
    case JobView::panel:
        m_busyPanel = std::make_unique<ui::TOpenSaveForm>(&m_window, text);
        m_busyPanel->showCentred();
        break;
    case JobView::progressWindow:
        m_progress.showProgress(text);
        break;
    case JobView::cursor:
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        break;
    }
}

bool WindowContext::endJobView(JobView view) {
    bool cancelled = false;
    switch (view) {
    case JobView::panel:
        m_busyPanel.reset();
        break;
    case JobView::cursor:
        QGuiApplication::restoreOverrideCursor();
        break;
    case JobView::progressWindow:
        // Only the progress window can be cancelled. A set flag means the user closed it, so it is
        // not closed again. The flag is cleared so the next job starts uncancelled.
        cancelled = m_progress.abortFlag();
        if (!cancelled) m_progress.closeProgress();
        m_progress.abortFlag() = false;
        break;
    }
    // The progress window or the panel took the activation: it goes back where it was.
    if (m_activeBefore && m_activeBefore->isVisible() && !QApplication::activeWindow())
        m_activeBefore->activateWindow();
    return cancelled;
}

// ---------------------------------------------------------------- messages

void WindowContext::showMessage(const QString& text, UserDialogs::Icon icon) {
    // An error box gets the error title from the string tables; every other box gets the
    // application's title.
    const QString caption = icon == UserDialogs::Icon::Error ? m_tables.message(ui::Msg::errorTitle)
                                                             : ui::applicationTitle();
    m_dialogs->message(&m_window, icon, caption, text);
}

QString WindowContext::errorMessage(const Error& e) const {
    // The message comes from the string tables, picked by the error code's message row.
    return m_tables.message(messageRowOf(e.code()));
}

QString WindowContext::errorWithPath(const Error& e) const {
    QString text = errorMessage(e);
    // Nothing is added when the error has no path.
    if (!e.path().empty()) text += QStringLiteral(" - ") + QFile::decodeName(e.path().c_str());
    return text;
}

bool WindowContext::readFilterOf(const FilterFields& form, EntryFilter& filter) {
    QString problem;
    // On a bad value the form returns false with `problem` set, and the problem is shown as an
    // error.
    if (form.readFilter(filter, problem)) return true;
    showMessage(problem, UserDialogs::Icon::Error);
    return false;
}

} // namespace kx
