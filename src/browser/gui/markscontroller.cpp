// The marks of the main window and the detail list's context menu.
#include "browser/gui/markscontroller.h"

#include "browser/gui/windowcontext.h"

#include <QAction>
#include <QMenu>
#include <QShortcutEvent>
#include <QTreeView>

namespace kx {

MarksController::MarksController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    // The mark keys carry Ctrl, so no key of the list's type-ahead is taken.
    neededAction = m_c.command(
        ui::Cap::required, {K(Qt::CTRL | Qt::Key_1)}, [this] { N1Click(); }, true,
        ui::Hint::markRequired);
    notneededAction = m_c.command(
        ui::Cap::useless, {K(Qt::CTRL | Qt::Key_2)}, [this] { N2Click(); }, true,
        ui::Hint::markUseless);
    clearAction = m_c.command(
        ui::Cap::clear, {K(Qt::CTRL | Qt::Key_0)}, [this] { N6Click(); }, true,
        ui::Hint::clearMarks);
    for (QAction* a : {neededAction, notneededAction, clearAction})
        a->installEventFilter(this); // to tell a key from a click
}

bool MarksController::eventFilter(QObject* watched, QEvent* e) {
    // A mark command's key: the command runs knowing that it came from its key.
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        m_fromKey = true;
        static_cast<QAction*>(watched)->trigger();
        m_fromKey = false;
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void MarksController::apply(MarkCommand cmd) {
    Document* doc = m_c.document();
    if (!doc || m_c.readOnly()) return;
    if (m_fromKey && m_c.tree()->hasFocus()) {
        // The key in the folder tree: the folder selected there, as one row would be. The root
        // is no row of any folder, so it is never marked.
        const Entry* folder = m_c.selectedNode();
        // The tree's nodes are the document's own Entries.
        if (folder && folder != m_c.root()) doc->mark({const_cast<Entry*>(folder)}, cmd);
        return;
    }
    // The rows of the folder shown: the Entries behind them, whatever their names, in the list's
    // own order however the rows are sorted.
    doc->mark(m_c.selectedRowEntries(), cmd);
}

bool MarksController::contextPopup(QMenu& menu) {
    const QList<QAction*> items = menu.actions();
    const int first = m_c.firstSelectedRow();
    bool offer = true;
    if (first < 0) {
        m_c.showMessage(m_c.tables().message(ui::Msg::nothingSelected));
        offer = false;
    } else if (m_c.model()->isUpRow(first)) {
        offer = false;
    }
    for (QAction* a : items)
        a->setVisible(offer);
    if (!offer) return false;
    if (m_c.document() && !m_c.readOnly()) m_c.document()->setModified(true);
    return true;
}

} // namespace kx
