// The catalogue window: its lists, its commands and the search as you type.
#include "catalog/gui/catalogform.h"

#include "catalog/gui/catalogrows.h"

#include "catalog/catalog.h"
#include "listfile/codepage.h"
#include "support/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx {

namespace {
// A table that tells whether one of its cells is being edited.
class TableView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // True while a cell's editor is open; eventFilter uses this so that the Enter closing a label
    // or note edit on lvLists does not also browse the list.
    bool editing() const { return state() == EditingState; }
};

// Builds a flat, row-selecting table with no tree decoration and a stretched last column. It
// always creates a TableView, which makes the static_cast to TableView in eventFilter hold for
// lvLists.
QTreeView* tableView(QWidget* parent, const char* name) {
    auto* v = new TableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->header()->setStretchLastSection(true);
    return v;
}

// Only a key press of Return or the keypad's Enter counts; key releases and every other event type
// give false.
bool isEnter(const QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys of the buttons, shown in their hints.
struct ButtonKeys {
    // A pointer to the TCatalogForm member that holds the button: buildListsPanel stores each new
    // button through it, and applyTexts reads it back to set the caption, shortcut and hint.
    QPushButton* TCatalogForm::*button;
    ui::Cap caption;
    ui::Hint hint;
    // Empty for a button with no shortcut of its own; applyTexts then names Delete in its hint,
    // because eventFilter presses that button on Delete.
    QKeySequence keys;
};
// The order of the entries is the order of the buttons, left to right, in the row above the lists.
const ButtonKeys kButtons[] = {
    {&TCatalogForm::btAdd, ui::Cap::addLists, ui::Hint::addLists,
     QKeySequence(Qt::CTRL | Qt::Key_N)},
    {&TCatalogForm::btAddFolder, ui::Cap::addFolder, ui::Hint::addFolder,
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
    {&TCatalogForm::btRefresh, ui::Cap::refreshLists, ui::Hint::refreshLists,
     QKeySequence(Qt::Key_F5)},
    // Delete takes effect in the table of lists only (the fields keep their own Delete).
    {&TCatalogForm::btRemove, ui::Cap::removeLists, ui::Hint::removeLists, {}},
    {&TCatalogForm::btBrowse, ui::Cap::browseList, ui::Hint::browseList,
     QKeySequence(Qt::CTRL | Qt::Key_B)},
    {&TCatalogForm::btOpen, ui::Cap::open, ui::Hint::openList, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {&TCatalogForm::btSpace, ui::Cap::spaceOfList, ui::Hint::spaceOfList,
     QKeySequence(Qt::CTRL | Qt::Key_M)},
    {&TCatalogForm::btSpaceAll, ui::Cap::wholeCatalogue, ui::Hint::wholeCatalogue,
     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
};
} // namespace

// ---------------------------------------------------------------- the window

TCatalogForm::TCatalogForm() : FilterWindow(nullptr) {
    // A window of its own: no parent keeps it above the main window, and closing the main
    // window ends the program with this one open.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    // Closing this window on its own does not count toward Qt quitting the application when its
    // last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAcceptDrops(true);

    m_search = new CatalogSearch(this);
    // Each batch from the search is handed to receive on this window.
    m_search->setReceiver([this](CatalogBatch& b) { receive(b); });
    m_indexJob = new ui::JobRunner(this);
    // Single-shot and restarted by every edit (fieldsEdited), so searchAsTyped runs once,
    // kTypingPauseMs after the last keystroke or toggle.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, [this] { searchAsTyped(); });

    rows = new CatalogRowsModel(this);
    sorted = new CatalogRowsSorter(this);
    // The view shows the sorter, not the model, so any row index taken from lvFound must go
    // through sorted->mapToSource before it indexes rows->rows().
    sorted->setSourceModel(rows);
    lvFound = tableView(this, "lvFound");
    lvFound->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFound->setModel(sorted);
    lvFound->setSortingEnabled(true);
    lvFound->header()->setSortIndicator(-1, Qt::AscendingOrder); // the catalogue's order first
    lvFound->setColumnWidth(0, 220);
    lvFound->setColumnWidth(1, 260);
    lvFound->setColumnWidth(2, 80);
    lvFound->setColumnWidth(3, 130);
    // Watched so that Enter on a found row opens it (see eventFilter).
    lvFound->installEventFilter(this);
    fields->grid()->setColumnStretch(1, 1); // the fields take the width, not their labels

    // The lists above, the search below; the fields move from the column into the search.
    column()->removeWidget(fields);
    auto* searchPanel = new QWidget(this);
    auto* searchColumn = new QVBoxLayout(searchPanel);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->addWidget(fields);
    auto* indexRow = new QHBoxLayout;
    pbIndex = new QProgressBar(searchPanel);
    // The range is 0 to 1000 so that progress moves in tenths of a percent; the %p% in the format
    // still shows a whole percentage.
    pbIndex->setRange(0, 1000);
    btCancelIndex = new QPushButton(searchPanel);
    btCancelIndex->setAutoDefault(false);
    indexRow->addWidget(pbIndex, 1);
    indexRow->addWidget(btCancelIndex);
    searchColumn->addLayout(indexRow);
    // Both stay hidden until the index job first reports progress.
    pbIndex->hide();
    btCancelIndex->hide();
    connect(btCancelIndex, &QPushButton::clicked, m_indexJob, &ui::JobRunner::cancel);
    // Shown once the index is being made, not while an index up to date is only checked.
    connect(m_indexJob, &ui::JobRunner::progressed, pbIndex, [this](quint64 done, quint64 total) {
        // Scales done over total to 0..1000; for example, 250 of 2000 done gives 125, shown as
        // 12%. A total of zero shows the bar full.
        pbIndex->setValue(total ? int(done * 1000 / total) : 1000);
        pbIndex->show();
        btCancelIndex->show();
    });
    searchColumn->addWidget(lvFound, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(buildListsPanel());
    split->addWidget(searchPanel);
    split->setStretchFactor(1, 1);
    column()->addWidget(split, 1);
    setTabOrder(fields->CloseBitBtn, lvFound);
    setMinimumSize(560, 480);
    resize(980, 720);

    connect(lvFound, &QTreeView::doubleClicked, this, [this] { openCurrentRow(); });
    // Every field goes to the same handler. textEdited and activated fire only on the user's own
    // changes, so filling the fields from code starts no search.
    const auto edited = [this] { fieldsEdited(); };
    connect(fields->ledMask, &QLineEdit::textEdited, this, edited);
    connect(fields->ledMinSize, &QLineEdit::textEdited, this, edited);
    connect(fields->ledMaxSize, &QLineEdit::textEdited, this, edited);
    for (QCheckBox* box : {fields->cbInComments, fields->cbCommented, fields->cbDamaged})
        connect(box, &QCheckBox::toggled, this, edited);
    for (QComboBox* box : {fields->cbxMark, fields->cbxSizeUnit})
        connect(box, &QComboBox::activated, this, edited);
}

TCatalogForm::~TCatalogForm() {
    m_indexJob->cancel(); // its runner waits for it to end
}

QWidget* TCatalogForm::buildListsPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    lblLists = new QLabel(panel);
    lblLists->setWordWrap(true);
    layout->addWidget(lblLists);
    auto* buttons = new QHBoxLayout;
    // Each button is made in kButtons order and stored through its member pointer; only buttons
    // with keys get a shortcut here.
    for (const ButtonKeys& b : kButtons) {
        QPushButton* button = new QPushButton(panel);
        button->setAutoDefault(false);
        if (!b.keys.isEmpty()) button->setShortcut(b.keys);
        buttons->addWidget(button);
        this->*b.button = button;
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    lists = new CatalogListsModel(this);
    lvLists = tableView(panel, "lvLists");
    lvLists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only F2 or a double-click opens an editor, and only on cells that the model flags as
    // editable.
    lvLists->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    lvLists->setModel(lists);
    lvLists->setColumnWidth(CatalogListsModel::label, 140);
    lvLists->setColumnWidth(CatalogListsModel::note, 160);
    lvLists->setColumnWidth(CatalogListsModel::root, 60);
    lvLists->setColumnWidth(CatalogListsModel::header, 140);
    lvLists->installEventFilter(this);
    layout->addWidget(lvLists, 1);
    // A double-click on the label or the note edits it; elsewhere it browses the list.
    connect(lvLists, &QTreeView::doubleClicked, this, [this](const QModelIndex& at) {
        if (!(lists->flags(at) & Qt::ItemIsEditable)) btBrowse->click();
    });
    return panel;
}

// Re-applies every visible text when the string tables change, then refreshes both counts, because
// their wording comes from the same tables.
void TCatalogForm::applyTexts(const ui::StringTables& t) {
    fields->applyTexts(t);
    lists->applyTexts(t);
    setWindowTitle(t.caption(ui::Cap::catalogueTitle));
    for (const ButtonKeys& b : kButtons) {
        QPushButton* button = this->*b.button;
        button->setText(t.caption(b.caption));
        // The shortcut is set again after setText so that the key from kButtons, not a mnemonic
        // taken from the caption, is the button's shortcut.
        if (!b.keys.isEmpty()) button->setShortcut(b.keys); // setText put a mnemonic in its place
        const QKeySequence keys = b.keys.isEmpty() ? QKeySequence(Qt::Key_Delete) : b.keys;
        button->setToolTip(t.hint(b.hint).arg(keys.toString(QKeySequence::NativeText)));
    }
    btCancelIndex->setText(t.caption(ui::Cap::cancel));
    // QProgressBar replaces %p% with the current percentage.
    pbIndex->setFormat(t.caption(ui::Cap::searchingData) + QStringLiteral(" %p%"));
    fields->ledMask->setToolTip(
        t.hint(ui::Hint::searchMask)
            .arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
    // The size, change and comment columns are named as in the detail list.
    rows->setHeaders({t.caption(ui::Cap::listColumn), t.caption(ui::Cap::pathColumn),
                      t.caption(ui::Cap::columnSize), t.caption(ui::Cap::columnChanged),
                      t.caption(ui::Cap::columnComments)});
    showCount();
    showListCount();
}

// ---------------------------------------------------------------- the lists

void TCatalogForm::setLists(std::vector<CatalogList> l) {
    // A new set of lists ends the no-catalogue state, so the label counts the lists again.
    m_noCatalogue = false;
    lists->setLists(std::move(l));
    showListCount();
}

void TCatalogForm::setNoCatalogue() {
    m_noCatalogue = true;
    lists->setLists({});
    showListCount();
}

// Does nothing until the fields have string tables; applyTexts calls it again once they arrive.
void TCatalogForm::showListCount() {
    const ui::StringTables* t = fields->tables();
    if (!t) return;
    lblLists->setText(m_noCatalogue || lists->lists().empty()
                          ? t->caption(ui::Cap::catalogueHoldsNoLists)
                          : t->caption(ui::Cap::listCount).arg(lists->lists().size()));
}

// Lists come out in the model's row order, whatever order they were selected in.
std::vector<CatalogList> TCatalogForm::selectedLists() const {
    std::vector<CatalogList> out;
    for (int r = 0; r < lists->rowCount(); ++r)
        if (lvLists->selectionModel()->isRowSelected(r, {}))
            out.push_back(lists->lists()[std::size_t(r)]);
    return out;
}

// A pointer into the model's vector: it is valid only until the next setLists or setNoCatalogue.
const CatalogList* TCatalogForm::currentList() const {
    const QModelIndex at = lvLists->currentIndex();
    return at.isValid() ? &lists->lists()[std::size_t(at.row())] : nullptr;
}

// ---------------------------------------------------------------- the search

void TCatalogForm::fieldsEdited() {
    // The running search stops at once; the next starts when the typing pauses.
    stopSearch();
    m_typingPause.start();
}

// Besides stopping the running search, this drops any search queued behind the index job, so it
// will not start later.
void TCatalogForm::stopSearch() {
    m_search->stop();
    m_waiting.reset();
}

void TCatalogForm::listsChanged() {
    // Marks the next search to reopen the catalogue; if the window is hidden, the index is
    // prepared by showEvent instead.
    m_reopen = true;
    if (isVisible()) prepareIndex();
}

void TCatalogForm::searchAsTyped() {
    EntryFilter filter;
    QString problem;
    // An unreadable filter shows the reason in the found label and starts no search.
    if (!fields->readFilter(filter, problem)) {
        showProblem(problem);
        return;
    }
    const bool nothingAsked = filter.mask.empty() && !filter.mark && !filter.commentedOnly &&
                              !filter.damagedOnly && !filter.minSize && !filter.maxSize;
    // With no mask and no condition, the table is emptied and the label cleared rather than
    // searching for everything.
    if (nothingAsked) {
        rows->setRows({});
        m_state = State::none;
        showCount();
        return;
    }
    search(filter, false);
}

void TCatalogForm::search(const EntryFilter& filter, bool told) {
    m_typingPause.stop();
    stopSearch();
    // Kept so that a later failure or a stale index can pass the same filter and told flag on.
    m_told = told;
    m_filter = filter;
    if (!QFileInfo::exists(QFile::decodeName(m_db.c_str()))) {
        setNoLists();
        return;
    }
    rows->setRows({});
    m_found = 0;
    m_state = State::found;
    m_answered = false;
    // While the index is being made the search waits; otherwise it starts now. std::exchange hands
    // the reopen flag over once and clears it.
    if (m_indexJob->busy())
        m_waiting = Waiting{filter, told}; // run once the index is ready
    else
        m_search->start(m_db, filter, kShownRows, std::exchange(m_reopen, false));
    showCount();
}

void TCatalogForm::receive(CatalogBatch& batch) {
    // The index no longer matches the catalogue: if prepareIndex started a job, this same search
    // is queued behind it; if no job is running, the catalogue is treated as gone.
    if (batch.indexStale) {
        // Changed since the window made the index (by another program, say): made again, with
        // its progress, and this search runs then.
        prepareIndex();
        if (m_indexJob->busy())
            m_waiting = Waiting{m_filter, m_told};
        else
            setNoLists(); // the catalogue is gone
        return;
    }
    // answered is emitted once per search; search resets m_answered to false.
    if (!m_answered) {
        m_answered = true;
        emit answered();
    }
    if (batch.error) {
        // An empty problem text clears the found label; the failure itself goes to the m_failed
        // callback, with whether the search was asked for explicitly.
        showProblem(QString());
        if (m_failed) m_failed(*batch.error, m_told);
        return;
    }
    if (batch.noLists) {
        setNoLists();
        return;
    }
    const bool first = rows->rows().empty();
    rows->appendRows(batch.rows);
    // batch.found is the running total of matches, which can exceed the rows held, since at most
    // kShownRows are asked for.
    m_found = batch.found;
    showCount();
    // Only the first batch that brings rows selects the top row, in the view's sorted order.
    if (first && !rows->rows().empty()) lvFound->setCurrentIndex(sorted->index(0, 0));
}

// Shows rows found elsewhere and stops any search of this window; a count larger than the rows
// makes showCount report the first ones shown.
void TCatalogForm::setFound(std::vector<CatalogRow> found, std::size_t count) {
    stopSearch();
    rows->setRows(std::move(found));
    m_found = count;
    m_state = State::found;
    showCount();
    if (!rows->rows().empty()) lvFound->setCurrentIndex(sorted->index(0, 0));
}

void TCatalogForm::setNoLists() {
    stopSearch();
    rows->setRows({});
    m_state = State::noLists;
    showCount();
}

void TCatalogForm::showProblem(const QString& text) {
    stopSearch();
    // In the problem state showCount leaves the label alone, so this text stays until the state
    // changes.
    m_state = State::problem;
    fields->lblFound->setText(text);
}

void TCatalogForm::showCount() {
    const ui::StringTables* t = fields->tables();
    if (!t) return;
    switch (m_state) {
    case State::none:
        fields->lblFound->clear();
        break;
    case State::problem:
        break;
    case State::noLists:
        fields->lblFound->setText(t->caption(ui::Cap::catalogueHoldsNoLists));
        break;
    case State::found: {
        // For example, 5000 found with 1000 held shows the first-shown caption with 5000 and 1000;
        // with 40 found and 40 held it shows just the count.
        QString text =
            m_found > rows->rows().size()
                ? t->caption(ui::Cap::foundFirstShown).arg(m_found).arg(rows->rows().size())
                : t->caption(ui::Cap::foundCount).arg(m_found);
        // The still-counting note also shows while a search is queued behind the index job.
        if (m_search->running() || m_waiting)
            text += QLatin1Char(' ') + t->caption(ui::Cap::stillCounting);
        fields->lblFound->setText(text);
        break;
    }
    }
}

void TCatalogForm::openCurrentRow() {
    // The current index belongs to the sorter and has to be mapped to the model's row before
    // reading rows.
    const QModelIndex at = sorted->mapToSource(lvFound->currentIndex());
    if (!at.isValid() || !m_open) return;
    // A copy: opening the list may refill the table.
    const CatalogRow row = rows->rows()[std::size_t(at.row())];
    m_open(row);
}

// ---------------------------------------------------------------- keys and drops

bool TCatalogForm::eventFilter(QObject* watched, QEvent* e) {
    // Returning true consumes the key, so the view does not act on Enter itself.
    if (watched == lvFound && isEnter(e)) {
        openCurrentRow();
        return true;
    }
    // Enter that ends the edit of a label or a note reaches the table too: it browses nothing.
    if (watched == lvLists && isEnter(e) && !static_cast<TableView*>(lvLists)->editing()) {
        btBrowse->click();
        return true;
    }
    // Delete pressed in the lists table presses the remove button, exactly as if it were clicked.
    if (watched == lvLists && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        btRemove->click();
        return true;
    }
    return FilterWindow::eventFilter(watched, e);
}

void TCatalogForm::showEvent(QShowEvent* e) {
    FilterWindow::showEvent(e);
    fields->ledMask->setFocus();
    // The index is checked, and made if needed, each time the window is shown.
    prepareIndex();
}

void TCatalogForm::dragEnterEvent(QDragEnterEvent* e) {
    // The files are only read: the drag source is told they were copied.
    if (!e->mimeData()->hasUrls() || !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

// Only local files are taken; other URLs are skipped. If none remain, or copying is not allowed,
// the drop is refused.
void TCatalogForm::dropEvent(QDropEvent* e) {
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty() || !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // Emitted only after the drop has been accepted as a copy.
    emit pathsDropped(paths);
}

} // namespace kx
