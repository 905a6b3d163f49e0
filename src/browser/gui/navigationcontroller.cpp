// The main window's navigation: each handler asks the navigator what to show and applies it to
// the folder tree and the detail list; the Back and Forward hints follow.
#include "browser/gui/navigationcontroller.h"

#include "browser/gui/windowcontext.h"
#include "query/rowformat.h"

#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QToolTip>
#include <QTreeView>

namespace kx {

// The constructor registers Back, Forward and Up as window commands and subscribes to the
// context's list and text signals. `back` and `forward` are kept only as the widgets whose
// tooltips setHint rewrites.
NavigationController::NavigationController(WindowContext& context, QWidget* back, QWidget* forward)
    : m_c(context), m_back(back), m_forward(forward) {
    using K = QKeySequence;
    // Back answers to two keys, Backspace and Alt+Left. The lambdas say this->back() and
    // this->forward() because inside the constructor the parameters back and forward hide the
    // member functions of the same names.
    backAction = m_c.command(ui::Cap::back, {K(Qt::Key_Backspace), K(Qt::ALT | Qt::Key_Left)},
                             [this] { this->back(); });
    forwardAction =
        m_c.command(ui::Cap::forward, {K(Qt::ALT | Qt::Key_Right)}, [this] { this->forward(); });
    upAction = m_c.command(ui::Cap::up, {K(Qt::ALT | Qt::Key_Up)}, [this] { this->up(); });
    connect(&m_c, &WindowContext::listClosing, this, &NavigationController::listClosing);
    connect(&m_c, &WindowContext::listShown, this, &NavigationController::listShown);
    // The hints that navigation keeps up to date start from the current history.
    connect(&m_c, &WindowContext::textsChanged, this, [this] {
        setBackHint();
        updateForwardHint();
    });
}

// ---------------------------------------------------------------- the open list

void NavigationController::listClosing() {
    // Everything that refers to the closing list is emptied: the navigator's history, the detail
    // rows, and finally the folder tree, whose root becomes null with an empty caption.
    m_c.navigator().clear();
    m_c.model()->clear();
    // Every list opens in its own order.
    m_c.model()->setSortOrder(-1, Qt::AscendingOrder);
    showSortIndicator();
    m_c.folders()->setRoot(nullptr, QString());
}

void NavigationController::listShown() {
    Entry* root = m_c.root();
    // With no root there is nothing to show; only the Back and Forward hints are refreshed from
    // the navigator.
    if (!root) {
        setBackHint();
        updateForwardHint();
        return;
    }
    // The tree's root node is captioned with the file name alone, so a list at /data/disk.lst
    // shows as disk.lst. The navigator starts with the same text.
    const QString rootText = QFileInfo(m_c.listFilePath()).fileName();
    m_c.folders()->setRoot(root, rootText);
    Document* doc = m_c.document();
    // The callback captures the Document as it is now and is set again each time a list is shown.
    // The const_cast lets the document regroup a folder that the navigator holds as const.
    m_c.navigator().setRegroup(
        [doc](const Entry* folder) { doc->regroup(const_cast<Entry*>(folder)); });
    // The first view is applied like any other move, so the tree, the rows and the hints agree
    // from the start.
    applyMove(m_c.navigator().start(root, rootText));
}

// ---------------------------------------------------------------- the views

void NavigationController::selectNode(const Entry* node) {
    // A node that the folder model has no index for leaves the tree's selection as it was.
    const QModelIndex i = m_c.folders()->indexOf(node);
    if (i.isValid())
        m_c.tree()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

void NavigationController::showFolder(const Entry* folder) {
    // Repainting is off while the model swaps its rows, so the list is drawn once. The second
    // argument is false only for the root.
    m_c.list()->setUpdatesEnabled(false);
    // The Navigator has regrouped the folder already, before it chose the rows to select.
    m_c.model()->showFolderRows(folder->children(), folder != m_c.root(), folderDiskPath(folder));
    m_c.list()->setUpdatesEnabled(true);
}

void NavigationController::showSearchResults() {
    m_c.list()->setUpdatesEnabled(false);
    m_c.model()->showSearchRows(m_c.navigator().results());
    m_c.list()->setUpdatesEnabled(true);
}

void NavigationController::showSortIndicator() {
    // After a reset the column is -1, the list's own order, and no header section carries the
    // indicator.
    m_c.list()->header()->setSortIndicator(m_c.model()->sortColumn(), m_c.model()->sortOrder());
}

void NavigationController::selectRow(int listRow, bool focus) {
    DetailModel* model = m_c.model();
    // An out-of-range row selects nothing. The navigator counts rows in list order, and viewRow
    // maps that to the sorted position; for example, list row 0 may be drawn third when sorted by
    // size.
    if (listRow < 0 || listRow >= model->rowCount()) return;
    const QModelIndex index = model->index(model->viewRow(listRow), 0);
    const auto how = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // With focus the row becomes current and is scrolled into view; without it the row is only
    // selected and the current index stays.
    if (focus) {
        m_c.list()->selectionModel()->setCurrentIndex(index, how);
        m_c.list()->scrollTo(index);
    } else {
        m_c.list()->selectionModel()->select(index, how);
    }
}

// The rows are replaced first, so a later selectRow indexes the new rows. The tree is collapsed,
// then selected, then expanded. The hints and moved() come last, so listeners see the finished
// view.
void NavigationController::applyMove(const Move& m) {
    if (m.show)
        showFolder(m.show);
    else if (m.showResults)
        showSearchResults();
    if (m.collapse) m_c.tree()->collapse(m_c.folders()->indexOf(m.collapse));
    if (m.selectNode) selectNode(m.selectNode);
    if (m.expand) m_c.tree()->expand(m_c.folders()->indexOf(m.expand));
    if (m.focusTree) m_c.tree()->setFocus();
    if (m.selectRow >= 0) selectRow(m.selectRow, m.focusRow);
    if (m.openImage) m_c.folders()->setOpenImage(m.openImage);
    setBackHint();
    updateForwardHint();
    emit moved();
}

// ---------------------------------------------------------------- hints

void NavigationController::setHint(QWidget* w, const QString& text) {
    w->setToolTip(text);
    // A hint on show follows its new text at once.
    if (QToolTip::isVisible() && w->underMouse()) QToolTip::showText(QCursor::pos(), text, w);
}

void NavigationController::setBackHint() {
    setHint(m_back, m_c.navigator().backHint(m_c.tables().hint(ui::Hint::back)));
}

void NavigationController::updateForwardHint() {
    // Unlike the Back hint, the Forward hint also depends on the first selected row and the
    // selected tree node.
    setHint(m_forward, m_c.navigator().forwardHint(m_c.firstSelectedListRow(), m_c.selectedNode(),
                                                   m_c.tables().hint(ui::Hint::forward)));
}

// ---------------------------------------------------------------- handlers

void NavigationController::prepareForOpen() {
    // The forward history is gone: the hint follows the selected row, as after every move.
    applyMove(m_c.navigator().prepareForOpen(m_c.selectedNode()));
}

void NavigationController::treeClick() {
    applyMove(m_c.navigator().treeClick(m_c.selectedNode()));
}

void NavigationController::treeKeyMove() {
    applyMove(m_c.navigator().treeKey(m_c.selectedNode()));
}

void NavigationController::treeMouseUp(const QPoint& viewportPos) {
    // A release over empty space in the tree yields no Entry and makes no move.
    const Entry* node = FolderModel::entryOf(m_c.tree()->indexAt(viewportPos));
    if (node) applyMove(m_c.navigator().treeRelease(node, m_c.selectedNode()));
}

void NavigationController::rowActivated(bool byKey) {
    // Enter on a found file shows it in its folder; a double-click leaves the results.
    applyMove(m_c.navigator().activateRow(m_c.firstSelectedListRow(), m_c.selectedNode(), byKey));
}

void NavigationController::rowKey(int key) {
    // The key goes on to the list's own handling afterwards.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) rowActivated(true);
}

void NavigationController::rowSelectionChanged() {
    // The Forward hint follows the selection only while there is no forward history and a row is
    // selected. selectionChanged is emitted in every case.
    if (!m_c.navigator().history().canForward() && m_c.firstSelectedRow() >= 0) updateForwardHint();
    emit selectionChanged();
}

// Each click on a column cycles its sort. A new column sorts ascending. The same column when
// ascending sorts descending, and when descending goes back to -1, the list's own order. Three
// clicks on one header run through all three states.
void NavigationController::columnClick(int column) {
    DetailModel* model = m_c.model();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (column == model->sortColumn()) {
        if (model->sortOrder() == Qt::DescendingOrder)
            column = -1;
        else
            order = Qt::DescendingOrder;
    }
    model->setSortOrder(column, order);
    showSortIndicator();
}

void NavigationController::back() {
    // Each history command passes the current tree node so the navigator can decide the move from
    // where the view stands.
    applyMove(m_c.navigator().back(m_c.selectedNode()));
}

void NavigationController::forward() {
    applyMove(m_c.navigator().forward(m_c.selectedNode()));
}

void NavigationController::up() {
    applyMove(m_c.navigator().up(m_c.selectedNode()));
}

// ---------------------------------------------------------------- asked by other parts

void NavigationController::showEntry(const Entry* e) {
    applyMove(m_c.navigator().reveal(e));
}

void NavigationController::openFolder(const Entry* folder) {
    // This is the same move the tree makes when a key changes its selection.
    applyMove(m_c.navigator().treeKey(folder));
}

void NavigationController::showResults(SearchResults results) {
    // The navigator takes the results and keeps them; showSearchResults reads them back through
    // navigator().results().
    applyMove(m_c.navigator().showSearch(std::move(results)));
}

} // namespace kx
