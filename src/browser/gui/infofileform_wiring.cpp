// The main window's wiring: its parts made with the context they share, the signals by which
// one part asks another, the toolbar and the context menu bound to the parts' commands, and the
// drops and the close.
#include "browser/gui/infofileform.h"

#include "browser/gui/catalogcontroller.h"
#include "browser/gui/commentcontroller.h"
#include "browser/gui/documentcontroller.h"
#include "browser/gui/exportcontroller.h"
#include "browser/gui/helpcontroller.h"
#include "browser/gui/markscontroller.h"
#include "browser/gui/navigationcontroller.h"
#include "browser/gui/searchcontroller.h"
#include "browser/gui/spacecontroller.h"
#include "support/gui/aboutform.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QTreeView>

namespace kx {

void TInfoFileForm::makeParts() {
    WindowContext& c = *m_c;
    // The rows are drawn again before any part hears of a changed mark or comment.
    connect(&c, &WindowContext::listChanged, model(), &DetailModel::rowsChanged);
    // The order of the parts is the order of their commands in the command window.
    m_documentCtl = std::make_unique<DocumentController>(c);
    m_searchCtl = std::make_unique<SearchController>(c);
    m_exportCtl = std::make_unique<ExportController>(c);
    m_navigationCtl = std::make_unique<NavigationController>(c, spbtBack, spbtForward);
    m_helpCtl = std::make_unique<HelpController>(c);
    m_marksCtl = std::make_unique<MarksController>(c);
    m_commentCtl = std::make_unique<CommentController>(c);
    // Ctrl+Q closes the window as its close box does, with the question about unsaved changes.
    closeAction =
        c.command(ui::Cap::closeWindow, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    m_catalogCtl = std::make_unique<CatalogController>(c);
    m_spaceCtl = std::make_unique<SpaceController>(c);

    openAction = m_documentCtl->openAction;
    saveAction = m_documentCtl->saveAction;
    undoAction = m_documentCtl->undoAction;
    redoAction = m_documentCtl->redoAction;
    searchAction = m_searchCtl->searchAction;
    findAgainAction = m_searchCtl->findAgainAction;
    filteredSearchAction = m_searchCtl->filteredSearchAction;
    summaryAction = m_searchCtl->summaryAction;
    printAction = m_exportCtl->printAction;
    exportTextAction = m_exportCtl->exportTextAction;
    exportCsvAction = m_exportCtl->exportCsvAction;
    copyPathsAction = m_exportCtl->copyPathsAction;
    backAction = m_navigationCtl->backAction;
    forwardAction = m_navigationCtl->forwardAction;
    upAction = m_navigationCtl->upAction;
    helpAction = m_helpCtl->helpAction;
    commandsAction = m_helpCtl->commandsAction;
    neededAction = m_marksCtl->neededAction;
    notneededAction = m_marksCtl->notneededAction;
    clearAction = m_marksCtl->clearAction;
    commentAction = m_commentCtl->commentAction;
    catalogAction = m_catalogCtl->catalogAction;
    treemapAction = m_spaceCtl->treemapAction;
    typesAction = m_spaceCtl->typesAction;
    largestAction = m_spaceCtl->largestAction;
}

void TInfoFileForm::wireParts() {
    DocumentController* document = m_documentCtl.get();
    NavigationController* navigation = m_navigationCtl.get();
    SearchController* search = m_searchCtl.get();
    CatalogController* catalogue = m_catalogCtl.get();
    SpaceController* space = m_spaceCtl.get();
    connect(document, &DocumentController::aboutToChoose, navigation,
            &NavigationController::prepareForOpen);
    connect(document, &DocumentController::listWritten, catalogue,
            &CatalogController::refreshCatalogue);
    connect(navigation, &NavigationController::moved, search, &SearchController::updateSummary);
    connect(navigation, &NavigationController::moved, space, &SpaceController::folderShown);
    connect(navigation, &NavigationController::selectionChanged, search,
            &SearchController::updateSummary);
    connect(search, &SearchController::resultsFound, navigation,
            &NavigationController::showResults);
    connect(catalogue, &CatalogController::openFile, document,
            [document](const QString& path, std::function<void()> then) {
                document->openFile(path, true, std::move(then));
            });
    connect(catalogue, &CatalogController::whenSettled, document, &DocumentController::whenSettled);
    connect(catalogue, &CatalogController::showEntry, navigation, &NavigationController::showEntry);
    connect(catalogue, &CatalogController::openFolder, navigation,
            &NavigationController::openFolder);
    connect(catalogue, &CatalogController::showSpace, space,
            [space] { space->showClick(TSpaceForm::treemapTab); });
    connect(catalogue, &CatalogController::showCatalogueSpace, space,
            &SpaceController::showCatalogue);
    connect(space, &SpaceController::showEntry, navigation, &NavigationController::showEntry);
    connect(space, &SpaceController::openFolder, navigation, &NavigationController::openFolder);
    connect(space, &SpaceController::back, navigation, &NavigationController::back);
    connect(space, &SpaceController::up, navigation, &NavigationController::up);
    connect(space, &SpaceController::browseList, catalogue,
            [catalogue](std::int64_t id) { catalogue->browseOffline(id); });
    connect(space, &SpaceController::openList, catalogue, &CatalogController::openList);
}

void TInfoFileForm::bindToolbar() {
    // A button does what its command does and is off while the command is: the buttons keep
    // their own captions and hints (the Forward hint may be the empty text, which no action has).
    const std::pair<QToolButton*, QAction*> buttons[] = {
        {spbtOpen, openAction},   {spbtSave, saveAction},
        {spbtBack, backAction},   {spbtForward, forwardAction},
        {spbtUp, upAction},       {spbtSearch, searchAction},
        {spbtPrint, printAction}, {spbtSaveText, exportTextAction},
        {spbtAbout, helpAction},
    };
    for (const auto& [button, action] : buttons) {
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    }
    // The mark buttons show their commands, pictures, texts and all.
    const std::pair<QToolButton*, QAction*> shown[] = {
        {spbtNeed, neededAction}, {spbtNotNeed, notneededAction}, {spbtUnmark, clearAction}};
    for (const auto& [button, action] : shown) {
        action->setIcon(button->icon());
        button->setDefaultAction(action);
    }
}

void TInfoFileForm::buildPopupMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    N1 = PopupMenu->addAction(QString());
    N2 = PopupMenu->addAction(QString());
    N8 = PopupMenu->addAction(QString());
    pupComment = PopupMenu->addAction(QString());
    // The menu's items follow their commands, greyed with them. The menu shows the mark keys
    // beside their items; the keys themselves belong to the commands, so these only act while
    // the menu has the focus.
    const std::pair<QAction*, QAction*> items[] = {
        {N1, neededAction}, {N2, notneededAction}, {N8, clearAction}, {pupComment, commentAction}};
    for (const auto& [item, action] : items) {
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setShortcuts(action->shortcuts());
        connect(item, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    }
}

void TInfoFileForm::connectControls() {
    connect(BRELVIKImage, &ui::LinkLabel::clicked, this,
            [this] { guarded([&] { spbtLinkBrelvikClick(); }); });
    connect(lvInfo, &QTreeView::doubleClicked, this,
            [this] { guarded([&] { lvInfoDblClick(); }); });
    connect(lvInfo->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        guarded([&] { lvInfoColumnClick(column); });
        m_navigationCtl->showSortIndicator(); // the header's own flip of the indicator never stays
    });
    connect(lvInfo->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { guarded([&] { lvInfoChange(); }); });
    connect(lvInfo, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        guarded([&] {
            if (lvInfoContextPopup())
                m_c->dialogs().popupMenu(*PopupMenu, lvInfo->viewport()->mapToGlobal(pos));
        });
    });
}

// ---------------------------------------------------------------- drops and close

void TInfoFileForm::dragEnterEvent(QDragEnterEvent* e) {
    // The file is only read: the drag source is told it was copied, never moved.
    if (busy() || !e->mimeData()->hasUrls() || !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void TInfoFileForm::dropEvent(QDropEvent* e) {
    if (busy() || !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    e->setDropAction(Qt::CopyAction);
    e->accept();
    guarded([&] { openDroppedFiles(paths); });
}

void TInfoFileForm::closeEvent(QCloseEvent* e) {
    // While a job runs the close is turned away without a question; a failure in the question
    // keeps the window open.
    bool mayClose = false;
    guarded([&] { mayClose = FormCloseQuery(); });
    if (mayClose)
        e->accept();
    else
        e->ignore();
}

} // namespace kx
