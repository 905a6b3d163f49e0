// The main window's navigation: each handler asks the navigator what to show and applies it to
// the folder tree and the detail list; the Back and Forward hints follow. Its commands are Back,
// Forward and Up; other parts ask it to show an Entry or a folder through the wiring.
#pragma once

#include "query/search.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QPoint;
class QWidget;

namespace kx {

class Entry;
class WindowContext;
struct Move;

class NavigationController : public QObject {
    Q_OBJECT
public:
    // `back` and `forward` are the buttons whose hints name where they lead.
    NavigationController(WindowContext& context, QWidget* back, QWidget* forward);

    QAction *backAction = nullptr, *forwardAction = nullptr, *upAction = nullptr;

    void showFolder(const Entry* folder);
    void showSearchResults();
    // The header's sort indicator as the model sorts.
    void showSortIndicator();
    void applyMove(const Move& m);
    void setBackHint();
    void updateForwardHint();

    // ---- the handlers ----
    void prepareForOpen();
    void treeClick();
    void treeKeyMove();
    void treeMouseUp(const QPoint& viewportPos);
    void rowActivated(bool byKey);
    void rowKey(int key);
    void rowSelectionChanged();
    void columnClick(int column);
    void back();
    void forward();
    void up();

    // ---- what other parts ask for ----
    // An Entry found elsewhere: its folder shown with it selected, as a move the history records.
    void showEntry(const Entry* e);
    // A folder opened elsewhere (the space window): shown as a click on its tree node shows it.
    void openFolder(const Entry* folder);
    void showResults(SearchResults results);

signals:
    // A folder, or the search results, has been shown (the history may have moved).
    void moved();
    // The detail list's selection changed.
    void selectionChanged();

private:
    void listClosing();
    void listShown();
    void setHint(QWidget* w, const QString& text);
    void selectNode(const Entry* node);
    // Selects a row given as the navigator counts rows (the list's own order).
    void selectRow(int listRow, bool focus);

    WindowContext& m_c;
    QWidget* m_back;
    QWidget* m_forward;
};

} // namespace kx
