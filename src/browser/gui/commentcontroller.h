// The comments of the main window: the comment window over the one selected row, its text
// folded and stored in the list's code page as one undoable step.
#pragma once

#include <QObject>

class QAction;

namespace kx {

class TCommentForm;
class WindowContext;

class CommentController : public QObject {
    Q_OBJECT
public:
    explicit CommentController(WindowContext& context);

    QAction* commentAction = nullptr;

    void spbtCommentClick();
    // The comment window of the program, made on demand when not given.
    void setForm(TCommentForm* form) { m_form = form; }

private:
    TCommentForm* form();

    WindowContext& m_c;
    TCommentForm* m_form = nullptr;
};

} // namespace kx
