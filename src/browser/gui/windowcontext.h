// What every part of the main window is made with: the open list, the navigator and the two views
// over it, the job runner with the one way a job shows its progress and takes a cancel, the
// commands (QActions with their names and keys) that the busy state turns off, the texts, and the
// questions. The parts share this and talk through its signals; none of them knows the window
// class or another part.
#pragma once

#include "browser/document.h"
#include "browser/gui/detailmodel.h"
#include "browser/gui/foldermodel.h"
#include "browser/gui/userdialogs.h"
#include "browser/navigator.h"
#include "support/gui/jobrunner.h"
#include "support/gui/progress.h"
#include "support/strings.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class QAction;
class QStatusBar;
class QTreeView;
class QWidget;

namespace kx {

class FilterFields;
struct EntryFilter;

// A path as the file system names it (the local 8-bit encoding of file names).
std::string localPath(const QString& path);

// How a job shows itself while it runs: the busy panel with a line of text (no cancel), the
// progress window whose close cancels the job, or only the busy cursor.
enum class JobView { panel, progressWindow, cursor };

class WindowContext : public QObject {
    Q_OBJECT
public:
    // `window` is the main window: the parent of the dialogs and where messages and the busy
    // panel are centred.
    WindowContext(QWidget& window, std::unique_ptr<UserDialogs> dialogs);
    ~WindowContext() override;

    QWidget& window() const { return m_window; }
    UserDialogs& dialogs() const { return *m_dialogs; }
    ui::StringTables& tables() { return m_tables; }
    const ui::StringTables& tables() const { return m_tables; }

    // ---- the open list ----
    Document* document() const { return m_doc.get(); }
    Entry* root() const { return m_doc ? m_doc->root() : nullptr; }
    const QString& listFilePath() const { return m_listFilePath; }
    // True while the window shows the catalogue's copy of a list: it is browsed, never changed.
    bool readOnly() const { return m_readOnly; }
    // Shows `doc` (or no list) in place of the open one: listClosing() while the old list is
    // still there, listShown() once the new one is.
    void replaceList(std::unique_ptr<Document> doc, const QString& path, bool readOnly);
    // The views let go of the Entries (before the window goes).
    void releaseList() { emit listClosing(); }

    // ---- the views ----
    void setViews(QTreeView* tree, FolderModel* folders, QTreeView* list, DetailModel* model,
                  QStatusBar* statusBar);
    Navigator& navigator() { return m_nav; }
    const Navigator& navigator() const { return m_nav; }
    QTreeView* tree() const { return m_tree; }
    FolderModel* folders() const { return m_folders; }
    QTreeView* list() const { return m_list; }
    DetailModel* model() const { return m_model; }
    QStatusBar* statusBar() const { return m_statusBar; }
    // The folder tree's selected node, or null.
    const Entry* selectedNode() const;
    // Rows of the detail list that are selected, ascending, as shown (sorted or not).
    std::vector<int> selectedRows() const;
    // The first selected row as shown, or -1.
    int firstSelectedRow() const;
    // The same as the navigator counts rows (the list's own order).
    int firstSelectedListRow() const;
    std::vector<int> selectedListRows() const;
    // The Entries behind the selected rows, in the list's own order, the ".." row left out.
    std::vector<Entry*> selectedRowEntries() const;

    // ---- commands ----
    // A command of the window: an action named by `name` (and hinted by `hint`) in the current
    // language, with its keys, run guarded, turned off while a job runs; `edits` ones also while
    // the list is read-only. Every command is added to the window in the order made: the
    // toolbar, the menus and the command window are built from that list.
    QAction* command(ui::Cap name, const QList<QKeySequence>& keys,
                     const std::function<void()>& run, bool edits = false,
                     std::optional<ui::Hint> hint = std::nullopt);
    const QList<QAction*>& commands() const { return m_commands; }
    // Names the commands again in the current language and tells every part (textsChanged).
    void applyTexts();

    // ---- jobs ----
    bool busy() const { return m_jobs->busy(); }
    ui::JobRunner& jobs() const { return *m_jobs; }
    ui::ProgressDisplay& progress() { return m_progress; }
    // The busy panel while a job behind it runs, else null.
    const ui::TOpenSaveForm* busyPanel() const { return m_busyPanel.get(); }
    // What a job reports its progress to, and what tells it to stop: the progress window's bar
    // and its close.
    Progress progressCallback() { return m_progress.callback(); }
    std::function<bool()> stopToken();
    // Runs a command from an event. Nothing runs while a job does; an error that escapes the
    // command is shown, and the window ends enabled.
    void guarded(const std::function<void()>& command);
    // Runs `work` on the worker thread shown as `view` says (`text`: the panel's line or the
    // progress window's caption); `then(cancelled, outcome)` runs here, guarded, once it has
    // ended; `cancelled` tells whether the user closed the progress window.
    template <class Work, class Then>
    void run(JobView view, const QString& text, Work work, Then then) {
        beginJobView(view, text);
        try {
            m_jobs->run(std::move(work),
                        [this, view, then = std::move(then)](auto& outcome) mutable {
                            const bool cancelled = endJobView(view);
                            guarded([&] { then(cancelled, outcome); });
                        });
        } catch (const std::system_error& e) {
            // No worker could start: the job's view goes again and the command says why.
            endJobView(view);
            throw Error(ErrorCode::threadFailed, {}, e.code().value());
        }
    }

    // ---- messages ----
    void showMessage(const QString& text, UserDialogs::Icon icon = UserDialogs::Icon::None);
    // What went wrong, in the interface's language; with " - " and the path when it has one.
    QString errorMessage(const Error& e) const;
    QString errorWithPath(const Error& e) const;
    void showError(const Error& e) { showMessage(errorWithPath(e), UserDialogs::Icon::Error); }
    // What a filter window asks for; false, once a bad value has been told, when it asks for none.
    bool readFilterOf(const FilterFields& form, EntryFilter& filter);

signals:
    // The open list is about to go (the views let go of its Entries), and the one now open (or
    // none) has been put in its place.
    void listClosing();
    void listShown();
    // A mark or a comment of the open list changed.
    void listChanged();
    void busyChanged(bool busy);
    // The texts were applied again (the language or the tables changed).
    void textsChanged();

private:
    void beginJobView(JobView view, const QString& text);
    bool endJobView(JobView view);
    void enableCommands();

    QWidget& m_window;
    std::unique_ptr<UserDialogs> m_dialogs;
    ui::StringTables m_tables;
    ui::ProgressDisplay m_progress;
    std::unique_ptr<ui::TOpenSaveForm> m_busyPanel;
    // The window that was active when the job began: active again when it has ended.
    QPointer<QWidget> m_activeBefore;

    std::unique_ptr<Document> m_doc;
    QString m_listFilePath;
    bool m_readOnly = false;
    Navigator m_nav;
    QTreeView* m_tree = nullptr;
    FolderModel* m_folders = nullptr;
    QTreeView* m_list = nullptr;
    DetailModel* m_model = nullptr;
    QStatusBar* m_statusBar = nullptr;

    struct Named {
        QAction* action;
        ui::Cap name;
        std::optional<ui::Hint> hint;
        bool edits;
    };
    std::vector<Named> m_named;
    QList<QAction*> m_commands;
    // Last: destroyed first, waiting for a job that still reads the document.
    std::unique_ptr<ui::JobRunner> m_jobs;
};

} // namespace kx
