// The marks of the main window: Required, Useless and Clear with their keys and buttons, on the
// rows selected in the detail list, or on the folder selected in the tree when the key is
// pressed there; and the detail list's context menu that offers them with the comment.
#pragma once

#include "browser/marks.h"

#include <QObject>

class QAction;
class QMenu;

namespace kx {

class WindowContext;

class MarksController : public QObject {
    Q_OBJECT
public:
    explicit MarksController(WindowContext& context);

    QAction *neededAction = nullptr, *notneededAction = nullptr, *clearAction = nullptr;

    void N1Click() { apply(MarkCommand::Needed); }
    void N2Click() { apply(MarkCommand::NotNeeded); }
    void N6Click() { apply(MarkCommand::Clear); }
    // The detail list's context menu: decides which items show; true when it has commands.
    bool contextPopup(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(MarkCommand cmd);

    WindowContext& m_c;
    // True while a mark command runs from its key: in the folder tree it marks the tree's folder.
    bool m_fromKey = false;
};

} // namespace kx
