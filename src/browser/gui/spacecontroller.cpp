// Where the space goes, from the main window and from the catalogue window.
#include "browser/gui/spacecontroller.h"

#include "browser/gui/windowcontext.h"
#include "browser/marks.h"
#include "catalog/catalog.h"
#include "listfile/exactname.h"
#include "query/belowroot.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>

namespace kx {

// The bytes of every subtree of the open list, walked by the first job that needs them (the
// source's jobs run one at a time) and kept for every folder shown after.
class SubtreeBytes {
public:
    // Walks subtreeBytes only on the first call and hands back the same vector on every later
    // call, whatever tree is passed, so each new list needs a new SubtreeBytes. m_made is set only
    // after the walk returns, so a walk that throws is tried again by the next job.
    const std::vector<std::uint64_t>& of(const EntryTree& tree) {
        if (!m_made) m_bytes = subtreeBytes(tree);
        m_made = true;
        return m_bytes;
    }

private:
    std::vector<std::uint64_t> m_bytes;
    bool m_made = false;
};

// A folder of the open list.
class ListSpace : public SpaceSource {
public:
    // Every ListSpace made by folderShown for one list shares the controller's single
    // SubtreeBytes, so moving to another folder reuses the bytes already walked.
    ListSpace(const Entry* folder, std::shared_ptr<SubtreeBytes> bytes)
        : m_folder(folder), m_bytes(std::move(bytes)) {}
    const Entry* folder() const { return m_folder; }

    // The root shows its name alone; any other folder shows its path below the root, joined with
    // that folder's own separator.
    QString place(const ui::StringTables&) const override {
        const Entry* root = m_folder->tree().root();
        return m_folder == root ? nameText(*root)
                                : QString::fromStdString(pathBelowRoot(m_folder, NameForm::shown,
                                                                       separatorOf(m_folder)));
    }
    // Fill, names and titles are described for the whole tree, coloured by mark or by type group.
    // The returned layout captures the folder and the shared bytes by value, so each later layout
    // job for a new size works without this source.
    TreemapView::Content treemap(bool byMarks) override {
        out::TreemapPicture p;
        const EntryTree& tree = m_folder->tree();
        out::describeEntries(p, tree, m_bytes->of(tree), byMarks ? markFill : out::typeColour);
        const Entry* folder = m_folder;
        auto bytes = m_bytes;
        // Called again by TSpaceForm::layOutTreemap for every new size of the view, each time from
        // the same shared bytes.
        return {[folder, bytes](const TreemapRect& area) {
                    return layoutTreemap(folder, bytes->of(folder->tree()), area);
                },
                p.fill, p.name, p.title};
    }
    TypeTotals types() override { return sizesByType(m_folder); }
    // A row's key is the Entry's id, which the fileActivated handler of showClick turns back into
    // an Entry through the open list's tree.
    std::vector<LargeRow> largest(const TypeChoice& choice) override {
        std::vector<LargeRow> rows;
        for (const Entry* e : largestFiles(m_folder, kLargestShown, choice))
            rows.push_back(
                {QString::fromStdString(pathBelowRoot(e, NameForm::shown, separatorOf(e))),
                 e->size(), e->id()});
        return rows;
    }

private:
    const Entry* m_folder;
    std::shared_ptr<SubtreeBytes> m_bytes;
};

// Every list of the catalogue: the lists by their bytes as the treemap, the rest from the
// catalogue's rows.
class CatalogueSpace : public SpaceSource {
public:
    QString place(const ui::StringTables& t) const override {
        return t.caption(ui::Cap::wholeCatalogue);
    }
    // Each read opens the catalogue anew and keeps a snapshot of its lists in m_lists. A cell's id
    // indexes that snapshot, so list() and the double-click find the record the treemap showed,
    // even when the catalogue changes later. The colouring flag is not used: every cell gets one
    // colour.
    TreemapView::Content treemap(bool) override {
        m_lists = std::make_shared<const std::vector<catalog::ListRecord>>(open()->lists());
        const auto lists = m_lists;
        // The label comes first; without it, the shown root when the record has a root name;
        // otherwise the file name of the list's path.
        const auto nameOf = [lists](const TreemapCell& c) {
            const catalog::ListRecord& l = (*lists)[c.id];
            if (!l.label.empty()) return l.label;
            if (!l.rootName.empty() || !l.rootExact.empty()) return catalog::shownRoot(l);
            return QFileInfo(QFile::decodeName(l.path.c_str())).fileName().toStdString();
        };
        std::vector<std::uint64_t> bytes;
        for (const catalog::ListRecord& l : *lists)
            bytes.push_back(l.fileBytes);
        // A cell's id is the place the squarifier hands back for it, read by nameOf and list() as
        // an index into the snapshot.
        return {[bytes](const TreemapRect& area) {
                    std::vector<TreemapCell> cells;
                    for (const auto& [place, rect] : squarifyLargestFirst(bytes, area))
                        cells.push_back({rect, std::uint32_t(place), 0, false, false});
                    return cells;
                },
                [](const TreemapCell&) { return std::uint32_t(0x8fa8c8); }, nameOf,
                [lists, nameOf](const TreemapCell& c) {
                    return out::sizeTitle(nameOf(c) + " (" + (*lists)[c.id].path + ")",
                                          (*lists)[c.id].fileBytes);
                }};
    }
    TypeTotals types() override { return open()->sizesByType(); }
    // Each row's list id is remembered with its path for listPathOf. The key packs the list id
    // into the high 32 bits and the file's ord into the low 32. Example: list 3, ord 7 gives
    // 3<<32|7 = 12884901895; listPathOf finds list 3 and ordOf returns 7. Entries are only ever
    // added, so a key from an earlier read still finds its path.
    std::vector<LargeRow> largest(const TypeChoice& choice) override {
        std::vector<LargeRow> rows;
        for (const catalog::LargeFile& f : open()->largestFiles(kLargestShown, choice)) {
            m_listPaths[f.listId] = f.listPath;
            rows.push_back({QFile::decodeName(f.listPath.c_str()) + QStringLiteral(": ") +
                                QString::fromStdString(f.caption),
                            f.size, std::size_t(f.listId) << 32 | f.ord});
        }
        return rows;
    }
    // Null before the first treemap read, or for an index beyond the snapshot.
    const catalog::ListRecord* list(std::size_t i) const {
        return m_lists && i < m_lists->size() ? &(*m_lists)[i] : nullptr;
    }
    // The list file of a row of the largest files, and the file's place in it; the key names
    // both, so that the rows of every table keep their meaning.
    const std::string* listPathOf(std::size_t key) const {
        const auto it = m_listPaths.find(std::int64_t(key >> 32));
        return it == m_listPaths.end() ? nullptr : &it->second;
    }
    // Keeps only the low 32 bits of the key, the ord packed by largest().
    static std::uint32_t ordOf(std::size_t key) { return std::uint32_t(key); }

private:
    // Each call opens the default catalogue, only if it already exists; the Catalog lives only as
    // long as the returned pointer.
    static std::unique_ptr<catalog::Catalog> open() {
        return catalog::Catalog::open(catalog::defaultCatalogPath(), catalog::OpenMode::existing);
    }
    std::shared_ptr<const std::vector<catalog::ListRecord>> m_lists; // as the treemap shows them
    std::unordered_map<std::int64_t, std::string> m_listPaths;
};

// Three commands, on Ctrl+Shift+M, T and L, each open the space window on one tab. The connections
// below clear the list's state before it goes, start the next queued job whenever the runner ends
// one, recolour on mark changes, and retranslate both windows.
SpaceController::SpaceController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    treemapAction = m_c.command(ui::Cap::treemapCommand, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
                                [this] { showClick(TSpaceForm::treemapTab); });
    typesAction = m_c.command(ui::Cap::typesCommand, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                              [this] { showClick(TSpaceForm::typesTab); });
    largestAction = m_c.command(ui::Cap::largestCommand, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
                                [this] { showClick(TSpaceForm::largestTab); });
    connect(&m_c, &WindowContext::listClosing, this, &SpaceController::forgetList);
    // The runner's end is what drains the queue: runQueued refuses while it is busy, so without
    // this a queued job would wait for the next queueJob.
    connect(&m_c.jobs(), &ui::JobRunner::finished, this, &SpaceController::runQueued);
    connect(&m_c, &WindowContext::listChanged, this, &SpaceController::listChanged);
    connect(&m_c, &WindowContext::textsChanged, this, &SpaceController::applyTexts);
}

SpaceController::~SpaceController() = default;

TSpaceForm* SpaceController::makeForm(QWidget* parent) {
    return new TSpaceForm(parent, m_c.tables());
}

// The caller's handlers gain the save, run through m_c.guarded, and the run, which queues. Both
// windows therefore share one queue and run their jobs one at a time.
void SpaceController::setHandlers(TSpaceForm& form, TSpaceForm::Handlers h) {
    h.save = [this, &form](bool svg) { m_c.guarded([&] { save(form, svg); }); };
    h.run = [this](TSpaceForm::JobKind kind, TSpaceForm::Job job) {
        queueJob(kind, std::move(job));
    };
    form.setHandlers(std::move(h));
}

// Example: with [read, layout A] queued, a new layout B leaves [read, layout B]. Reads are never
// dropped.
void SpaceController::queueJob(TSpaceForm::JobKind kind, TSpaceForm::Job job) {
    // Only the latest layout is worth making: the size has changed since the ones before.
    if (kind == TSpaceForm::JobKind::layout)
        m_queued.erase(
            std::remove_if(m_queued.begin(), m_queued.end(),
                           [](const Queued& q) { return q.kind == TSpaceForm::JobKind::layout; }),
            m_queued.end());
    m_queued.push_back({kind, std::move(job)});
    runQueued();
}

void SpaceController::runQueued() {
    if (m_queued.empty() || m_c.busy()) return; // the runner's next end starts it
    Queued next = std::move(m_queued.front());
    m_queued.pop_front();
    // A read shows the progress window, whose close drops what the read found; a layout only
    // the busy cursor.
    const bool read = next.kind == TSpaceForm::JobKind::read;
    // The outcome holds the closure the job returned; it runs on the UI thread only when the job
    // was not cancelled and returned one.
    m_c.run(read ? JobView::progressWindow : JobView::cursor,
            read ? m_c.tables().caption(ui::Cap::spaceTitle) : QString(), std::move(next.job),
            [](bool cancelled, auto& outcome) {
                const std::function<void()>& show = outcome.get();
                if (!cancelled && show) show();
            });
}

// Without an open list there is nothing to show, so only a message appears. The main space window
// is built once; later calls only bring it forward and switch its tab.
void SpaceController::showClick(TSpaceForm::Tab tab) {
    if (!m_c.root()) {
        m_c.showMessage(m_c.tables().message(ui::Msg::listEmpty));
        return;
    }
    if (!m_form) {
        m_form = makeForm(&m_c.window());
        TSpaceForm::Handlers h;
        // Cell ids and file keys are Entry ids of the open list's tree, looked up through the root
        // current at the time of the click.
        const auto entryOf = [this](std::uint32_t id) { return m_c.root()->tree().at(id); };
        h.cellClicked = [this, entryOf](const TreemapCell& c) {
            m_c.guarded([&] { reveal(entryOf(c.id)); });
        };
        // A double-click on a folder opens it in the main window; on a file it selects the file.
        h.cellDoubleClicked = [this, entryOf](const TreemapCell& c) {
            m_c.guarded([&] {
                if (c.folder)
                    emit openFolder(entryOf(c.id));
                else
                    reveal(entryOf(c.id));
            });
        };
        h.back = [this] { m_c.guarded([&] { emit back(); }); };
        h.up = [this] { m_c.guarded([&] { emit up(); }); };
        h.fileActivated = [this, entryOf](std::size_t key) {
            m_c.guarded([&] { reveal(entryOf(std::uint32_t(key))); });
        };
        setHandlers(*m_form, std::move(h));
    }
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
    m_form->showTab(tab);
    // Points the window at the folder the main window shows now, which may have changed while the
    // window was hidden.
    folderShown();
}

// While the signal is handled, m_revealing makes folderShown return early if it is reached, so
// selecting the entry does not swap the window's source.
void SpaceController::reveal(const Entry* e) {
    m_revealing = true;
    emit showEntry(e);
    m_revealing = false;
}

// Does nothing while the window is hidden, during a reveal, or without a list. When the main
// window shows search results, the window keeps its folder. When the folder is already the source,
// nothing is read again. Any other folder gets a new ListSpace, and setSource marks every tab
// stale.
void SpaceController::folderShown() {
    if (!m_form || !m_form->isVisible() || m_revealing || !m_c.root()) return;
    const Entry* shown = m_c.navigator().shown();
    if (!shown) return; // the search results: the window stays where it was
    auto* now = dynamic_cast<ListSpace*>(m_form->source());
    if (now && now->folder() == shown) return;
    // Made once per list; forgetList drops it, so the next list walks its own tree.
    if (!m_bytes) m_bytes = std::make_shared<SubtreeBytes>();
    m_form->setSource(std::make_shared<ListSpace>(shown, m_bytes));
}

void SpaceController::listChanged() {
    // Marks and comments change no size: only the colours by mark.
    if (m_form) m_form->marksChanged();
}

// Queued jobs, the bytes and the main form's source all belong to the closing list; clearing the
// source also empties the views that hold its Entries. The catalogue window is left as it is.
void SpaceController::forgetList() {
    m_queued.clear();
    m_bytes.reset();
    if (m_form) m_form->setSource(nullptr);
}

void SpaceController::applyTexts() {
    if (m_form) m_form->applyTexts();
    if (m_catalogueForm) m_catalogueForm->applyTexts();
}

// The first call builds the window over a CatalogueSpace. Later calls call refresh, so every tab
// of the catalogue is read again. A double-click on a cell browses that list by its id; a
// double-click on a file row opens its list at the file's ord, both taken back from the key.
void SpaceController::showCatalogue(QWidget* beside) {
    if (!m_catalogueForm) {
        m_catalogueForm = makeForm(beside);
        auto source = std::make_shared<CatalogueSpace>();
        TSpaceForm::Handlers h;
        h.cellDoubleClicked = [this, source](const TreemapCell& c) {
            m_c.guarded([&] {
                if (const catalog::ListRecord* l = source->list(c.id)) emit browseList(l->id);
            });
        };
        h.fileActivated = [this, source](std::size_t key) {
            m_c.guarded([&] {
                if (const std::string* path = source->listPathOf(key))
                    emit openList(*path, CatalogueSpace::ordOf(key));
            });
        };
        setHandlers(*m_catalogueForm, std::move(h));
        m_catalogueForm->setSource(source);
    } else {
        m_catalogueForm->refresh();
    }
    m_catalogueForm->show();
    m_catalogueForm->raise();
    m_catalogueForm->activateWindow();
}

// An empty name means the dialog was cancelled. SVG is written at once. PNG is first encoded into
// memory, so a failed encode throws exportWriteFailed before the file is written; the error
// reaches the m_c.guarded wrapper set in setHandlers.
void SpaceController::save(TSpaceForm& form, bool svg) {
    const ui::StringTables& t = m_c.tables();
    const QString title = t.caption(svg ? ui::Cap::saveSvg : ui::Cap::savePng);
    const QString filter = t.caption(svg ? ui::Cap::svgFileFilter : ui::Cap::pngFileFilter);
    const QString proposed = svg ? QStringLiteral("treemap.svg") : QStringLiteral("treemap.png");
    const QString chosen =
        m_c.dialogs().getSaveFileName(&form, title, proposed, qtFileFilter(filter));
    if (chosen.isEmpty()) return;
    if (svg) {
        out::writePictureFile(chosen, m_c.listFilePath(), form.treemap->svg());
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!form.treemap->image().save(&buffer, "PNG"))
        throw Error(ErrorCode::exportWriteFailed, chosen.toStdString());
    out::writePictureFile(chosen, m_c.listFilePath(),
                          std::string_view(png.constData(), std::size_t(png.size())));
}

} // namespace kx
