// The comments of the main window.
#include "browser/gui/commentcontroller.h"

#include "browser/gui/commentform.h"
#include "browser/gui/windowcontext.h"
#include "listfile/codepage.h"

#include <QAction>

namespace kx {

// Registers the comment command with no shortcut keys; clicking it runs spbtCommentClick.
CommentController::CommentController(WindowContext& context) : m_c(context) {
    commentAction = m_c.command(
        ui::Cap::comment, {}, [this] { spbtCommentClick(); }, true, ui::Hint::comment);
}

TCommentForm* CommentController::form() {
    // The form is made on first use as a child of the main window, so it goes with the window; one
    // set by setForm is used as it is.
    if (!m_form) m_form = new TCommentForm(&m_c.window());
    return m_form;
}

void CommentController::spbtCommentClick() {
    // A read-only list, such as the catalogue's copy, takes no comment, and the click does
    // nothing.
    if (m_c.readOnly()) return;
    const std::vector<int> rows = m_c.selectedRows();
    const ui::StringTables& t = m_c.tables();
    if (rows.empty()) {
        m_c.showMessage(t.message(ui::Msg::selectToComment));
        return;
    }
    if (rows.size() > 1) {
        m_c.showMessage(t.message(ui::Msg::selectedMoreThanOne));
        return;
    }
    const int row = rows.front();
    Entry* e = m_c.model()->entryAt(row);
    if (!e) return;
    TCommentForm* f = form();
    // The messenger is set again on each use, in case the form was given from outside.
    f->setMessenger([this](const QString& text) { m_c.showMessage(text); });
    f->prepare(t, fromAnsi(e->comment()), e->kind(), m_c.model()->caption(row));
    if (m_c.dialogs().execDialog(*f) != QDialog::Accepted) return;
    bool ok = true;
    // Text the list's code page cannot hold is refused, and the entry keeps its old comment.
    const std::string ansi = toAnsi(f->buffer(), &ok);
    if (!ok) {
        m_c.showMessage(t.message(ui::Msg::commentNotStorable));
        return;
    }
    m_c.document()->setComment(e, ansi);
}

} // namespace kx
