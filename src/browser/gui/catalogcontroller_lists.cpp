// The catalogue window's lists: showing them with the state of their files, editing a label or a
// note, and the commands that add, refresh, remove, browse and open them.
#include "browser/gui/catalogcontroller.h"

#include "browser/gui/windowcontext.h"

#include "catalog/catalog.h"
#include "catalog/gui/catalogform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace kx {

namespace {
// The share of the progress bar each list takes.
constexpr std::uint64_t kListPart = 1000;

// The lists that failed, one line each.
struct ListsOutcome {
    // Each error that a single path or list raised, in the order met; an error about the catalogue
    // itself is thrown out of the job instead and never lands here.
    std::vector<Error> failures;
};
} // namespace

QString CatalogController::failureText(const Error& e) const {
    return m_c.errorWithPath(e);
}

QString CatalogController::unusableText(const Error& e) const {
    return m_c.tables().message(ui::Msg::catalogueUnusable).arg(failureText(e));
}

void CatalogController::tellUnusable(const Error& e) {
    m_c.showMessage(unusableText(e), UserDialogs::Icon::Error);
}

// Wires the window's eight buttons, its dropped paths and its cell edits to this controller, each
// run inside guarded; the form is the context object, so every connection ends with the form.
void CatalogController::connectListCommands() {
    TCatalogForm* f = m_catalogForm.get();
    // One lambda serves every button by taking the command as a pointer to member, called on this
    // when the button is clicked.
    const auto command = [this](QPushButton* button, void (CatalogController::*run)()) {
        QObject::connect(button, &QPushButton::clicked, m_catalogForm.get(),
                         [this, run] { m_c.guarded([&] { (this->*run)(); }); });
    };
    command(f->btAdd, &CatalogController::addClick);
    command(f->btAddFolder, &CatalogController::addFolderClick);
    command(f->btRefresh, &CatalogController::refreshClick);
    command(f->btRemove, &CatalogController::removeClick);
    command(f->btBrowse, &CatalogController::browseClick);
    command(f->btOpen, &CatalogController::openClick);
    command(f->btSpace, &CatalogController::spaceClick);
    command(f->btSpaceAll, &CatalogController::spaceAllClick);
    QObject::connect(f, &TCatalogForm::pathsDropped, f,
                     [this](const QStringList& paths) { m_c.guarded([&] { addPaths(paths); }); });
    // An edit in the note column saves a note; an edit in any other column saves the label. The
    // returned bool tells the lists model whether the text was stored.
    f->lists->setEditHandler(
        [this](std::int64_t id, CatalogListsModel::Column c, const std::string& text) {
            return saveListText(id, c == CatalogListsModel::note, text);
        });
}

// Reads the catalogue fresh on each call and pairs every record with the state of its file. On a
// missing catalogue the window is only set to show none; any other failure also puts the unusable
// text in the lists label.
void CatalogController::showLists() {
    try {
        const auto catalog =
            catalog::Catalog::open(catalog::defaultCatalogPath(), catalog::OpenMode::existing);
        std::vector<CatalogList> lists;
        // r is a non-const reference into the vector lists() returned, which lives to the loop's
        // end, so each record can be moved out.
        for (catalog::ListRecord& r : catalog->lists()) {
            const catalog::ListFileState state = catalog->fileState(r);
            lists.push_back({std::move(r), state});
        }
        m_catalogForm->setLists(std::move(lists));
    } catch (const Error& e) {
        m_catalogForm->setNoCatalogue();
        if (e.code() == ErrorCode::catalogueMissing) return; // none yet, and none is made here
        // Told in the window: its search says it again, as a message, when asked.
        m_catalogForm->lblLists->setText(unusableText(e));
    }
}

// saved turns true only after setNote or setLabel returned; a failure to open or write leaves it
// false.
bool CatalogController::saveListText(std::int64_t id, bool note, const std::string& utf8) {
    bool saved = false;
    m_c.guarded([&] {
        const auto catalog =
            catalog::Catalog::open(catalog::defaultCatalogPath(), catalog::OpenMode::existing);
        if (note)
            catalog->setNote(id, utf8);
        else
            catalog->setLabel(id, utf8);
        saved = true;
    });
    return saved;
}

void CatalogController::addClick() {
    // An empty choice (the dialog was cancelled) starts no job.
    const QStringList files = m_c.dialogs().getOpenFileNames(
        m_catalogForm.get(), m_c.tables().caption(ui::Cap::addLists), QString(),
        qtFileFilter(m_c.tables().caption(ui::Cap::listFileFilter)));
    if (!files.isEmpty()) addPaths(files);
}

void CatalogController::addFolderClick() {
    const QString folder = m_c.dialogs().getExistingDirectory(
        m_catalogForm.get(), m_c.tables().message(ui::Msg::chooseListFolder), QDir::homePath());
    if (!folder.isEmpty()) addPaths({folder});
}

// Paths go to the catalogue in the system's local file-name encoding, the spelling the job and
// Catalog::add take.
void CatalogController::addPaths(const QStringList& paths) {
    std::vector<std::string> local;
    for (const QString& p : paths)
        local.push_back(QFile::encodeName(p).toStdString());
    runListsJob(m_c.tables().message(ui::Msg::addingLists), std::move(local), ListsWork::add);
}

// Only lists whose file state is changed are indexed again; with none, the user is told and no job
// runs.
void CatalogController::refreshClick() {
    std::vector<std::string> changed;
    for (const CatalogList& l : m_catalogForm->lists->lists())
        if (l.state == catalog::ListFileState::changed) changed.push_back(l.record.path);
    if (changed.empty()) {
        m_c.showMessage(m_c.tables().message(ui::Msg::nothingToRefresh),
                        UserDialogs::Icon::Information);
        return;
    }
    runListsJob(m_c.tables().message(ui::Msg::refreshingLists), std::move(changed),
                ListsWork::refresh);
}

// Removes the selected lists' paths after a question that names how many; any answer but Yes
// leaves the catalogue as it is.
void CatalogController::removeClick() {
    std::vector<std::string> chosen;
    for (const CatalogList& l : m_catalogForm->selectedLists())
        chosen.push_back(l.record.path);
    if (chosen.empty()) {
        m_c.showMessage(m_c.tables().message(ui::Msg::selectList), UserDialogs::Icon::Information);
        return;
    }
    const QString question = m_c.tables().message(ui::Msg::removeListsQuestion).arg(chosen.size());
    if (m_c.dialogs().question(m_catalogForm.get(), m_c.tables().message(ui::Msg::questionTitle),
                               question, false) != UserDialogs::Answer::Yes)
        return;
    runListsJob(m_c.tables().message(ui::Msg::removingLists), std::move(chosen), ListsWork::remove);
}

void CatalogController::browseClick() {
    if (const CatalogList* l = m_catalogForm->currentList())
        browseOffline(l->record.id, 0);
    else
        m_c.showMessage(m_c.tables().message(ui::Msg::selectList), UserDialogs::Icon::Information);
}

void CatalogController::spaceClick() {
    // Once the copy shows in the main window, showSpace asks for the space window over it.
    if (const CatalogList* l = m_catalogForm->currentList())
        browseOffline(l->record.id, 0, [this] { emit showSpace(); });
    else
        m_c.showMessage(m_c.tables().message(ui::Msg::selectList), UserDialogs::Icon::Information);
}

void CatalogController::spaceAllClick() {
    emit showCatalogueSpace(m_catalogForm.get());
}

void CatalogController::openClick() {
    if (const CatalogList* l = m_catalogForm->currentList())
        openList(l->record.path, 0);
    else
        m_c.showMessage(m_c.tables().message(ui::Msg::selectList), UserDialogs::Icon::Information);
}

// The job opens the catalogue, turns each path into its list files (a removal takes the paths as
// given), then adds or removes them one by one. A path or list that fails is recorded and the rest
// go on; a catalogue error or a stop ends the loop.
void CatalogController::runListsJob(QString caption, std::vector<std::string> paths,
                                    ListsWork work) {
    const std::string db = catalog::defaultCatalogPath();
    const bool remove = work == ListsWork::remove;
    // Only an add makes the catalogue; a refresh or a removal needs one.
    const auto mode =
        work == ListsWork::add ? catalog::OpenMode::create : catalog::OpenMode::existing;
    const Progress progress = m_c.progressCallback();
    m_c.run(
        JobView::progressWindow, caption,
        [db, paths, remove, progress, mode, stop = stopOnAbort()] {
            ListsOutcome out;
            const auto catalog = catalog::Catalog::open(db, mode);
            catalog->stopWhen(stop);
            std::vector<std::string> lists;
            for (const std::string& p : paths) {
                if (remove) {
                    lists.push_back(p);
                    continue;
                }
                try {
                    for (std::string& l : catalog::listFilesAt(p))
                        lists.push_back(std::move(l));
                } catch (const Error& e) {
                    out.failures.push_back(e);
                }
            }
            // Each list owns kListPart units of the bar: with 3 lists the total is 3000 and list 1
            // starts at 1000.
            const std::uint64_t total = lists.size() * kListPart;
            for (std::size_t i = 0; i < lists.size(); ++i) {
                const std::uint64_t before = i * kListPart;
                if (!goOn(progress, before, total)) break;
                // Each list takes an equal share of the bar.
                const Progress part = [&](std::uint64_t done, std::uint64_t all) {
                    return goOn(progress, before + (all ? done * kListPart / all : 0), total);
                };
                try {
                    if (remove)
                        catalog->remove(lists[i]);
                    else if (catalog->add(lists[i], part).outcome == catalog::AddOutcome::cancelled)
                        break;
                } catch (const Error& e) {
                    // An error thrown because the stop was asked for is not a failure of this
                    // list, so it is neither listed nor thrown.
                    if (catalog->stopped()) break;
                    if (isCatalogueError(e.code())) throw; // no other list would fare better
                    out.failures.push_back(e);
                }
            }
            // Even after a break the failures gathered so far are returned and told.
            return out;
        },
        [this](bool cancelled, auto& outcome) {
            // Runs on the window's thread: the lists are read again whatever the outcome, before
            // any failure is told.
            m_catalogForm->listsChanged();
            showLists();
            ListsOutcome* out = nullptr;
            try {
                out = &outcome.get();
            } catch (const Error& e) {
                // get rethrows what the job threw, such as a catalogue that could not be opened.
                if (!cancelled) tellUnusable(e); // a stopped query says nothing more
                return;
            }
            if (out->failures.empty()) return;
            // All failed lists are told in one message, one line each.
            QStringList lines;
            for (const Error& e : out->failures)
                lines << failureText(e);
            m_c.showMessage(m_c.tables().message(ui::Msg::listsNotAdded).arg(lines.join('\n')),
                            UserDialogs::Icon::Error);
        });
}

} // namespace kx
