// The main window TInfoFileForm: its layout (toolbar, folder tree, detail list, status bar) and
// the wiring of its parts. Each part (document, navigation, marks, comments, search, export and
// print, catalogue, space, help) is a controller with its own commands and state, made with the
// WindowContext they share; the parts talk through its signals and through the signals wired
// here. The handlers below pass on to the parts.
#pragma once

#include "browser/gui/windowcontext.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QSplitter;
class QToolButton;

namespace kx {

class TMaskForm;
class TCommentForm;
class CommandWindow;
class TFilterForm;
class TSummaryForm;
class TCatalogForm;
class TSpaceForm;
struct CatalogRow;
class DocumentController;
class NavigationController;
class MarksController;
class CommentController;
class SearchController;
class ExportController;
class CatalogController;
class SpaceController;
class HelpController;
namespace ui {
class TAboutForm;
class LinkLabel;
} // namespace ui

class TInfoFileForm : public QMainWindow {
    Q_OBJECT
public:
    // `args` are the command-line arguments after the program name (language options already
    // removed or not: they are skipped here too). `dialogs` answers every modal question; the
    // real dialogs when null.
    explicit TInfoFileForm(const QStringList& args = {},
                           std::unique_ptr<UserDialogs> dialogs = nullptr,
                           QWidget* parent = nullptr);
    ~TInfoFileForm() override;

    // The other windows of the program, created after this one; made on demand when not given.
    void setForms(TMaskForm* mask, ui::TAboutForm* about, TCommentForm* comment);

    // ---- document ----
    Document* document() const { return m_c->document(); }
    Entry* root() const { return m_c->root(); }
    const QString& listFilePath() const { return m_c->listFilePath(); }
    std::string headerText() const { return document() ? document()->headerText() : std::string(); }
    bool listModified() const { return document() && document()->modified(); }
    // True while the window shows the catalogue's copy of a list: it is browsed, never changed,
    // so the marks, comments, undo, redo and save stay off, also after every job.
    bool readOnly() const { return m_c->readOnly(); }
    bool openFromCommandLine() const;
    // True while a long job (open, save, search, export, print, catalogue) runs on its worker
    // thread: every command is off and drops are refused until its continuation has run.
    bool busy() const { return m_c->busy(); }
    ui::JobRunner& jobs() const { return m_c->jobs(); }
    DocumentController& documentController() const { return *m_documentCtl; }
    // The busy panel while an open or a search runs, else null.
    const ui::TOpenSaveForm* busyPanel() const { return m_c->busyPanel(); }

    // ---- folder view and navigation state ----
    const Navigator& navigator() const { return m_c->navigator(); }
    bool searchMode() const { return navigator().searchMode(); }
    bool hasUpRow() const { return model()->hasUpRow(); }
    const std::vector<Entry*>& rowEntries() const { return model()->rowEntries(); }
    const Entry* currentNode() const { return navigator().current(); }
    const Entry* rootNode() const { return folderModel()->root(); }
    const Entry* selectedNode() const { return m_c->selectedNode(); }
    const History<const Entry*>& history() const { return navigator().history(); }
    int searchRowIndex() const { return navigator().searchRowIndex(); }
    const SearchResults& searchResults() const { return navigator().results(); }
    DetailModel* model() const { return m_c->model(); }
    FolderModel* folderModel() const { return m_c->folders(); }
    const ui::StringTables& tables() const { return m_c->tables(); }
    ui::ProgressDisplay& progress() { return m_c->progress(); }
    // Rows of the detail list that are selected, ascending, as shown (sorted or not).
    std::vector<int> selectedRows() const { return m_c->selectedRows(); }
    // The first selected row as shown, or -1.
    int firstSelectedRow() const { return m_c->firstSelectedRow(); }

    // ---- handlers ----
    void FormCreate(const QStringList& args);
    void FormShow();
    // Asks about unsaved changes; true when the window may close now. Yes starts the save, and
    // the window closes once the list has been written in full.
    bool FormCloseQuery();
    void applyStringTables();
    // Starts an open; the list is read on the worker thread and shown when it has been read.
    void spbtOpenClick(QWidget* initiator);
    // Starts a save; false when there is nothing to save. DocumentController::saveEnded tells
    // whether the list file was written in full.
    bool spbtSaveClick(QWidget* initiator);
    // Opens the first file whose extension is exactly ".kx"; true when one was taken.
    bool openDroppedFiles(const QStringList& paths);

    // Shows a folder's rows (its folders first), with the ".." row below the root.
    void showFolder(const Entry* folder);
    void tvTreeOfFileClick();
    void tvTreeOfFileMouseUp(const QPoint& viewportPos);
    void lvInfoDblClick();
    void lvInfoKeyDown(int key);
    void lvInfoChange();
    // A click on a column header: sorted by it ascending, then descending, then the list's own
    // order again; another column starts at ascending.
    void lvInfoColumnClick(int column);
    void spbtBackClick();
    void spbtForwardClick();
    void spbtUpClick();
    // A key moved the folder tree's selection: shown as a click on the node would show it.
    void tvTreeOfFileKeyMove();

    void N1Click();
    void N2Click();
    void N6Click();
    // Decides which menu items show; true when the menu has commands.
    bool lvInfoContextPopup();
    void spbtCommentClick();

    void spbtSearchClick();
    // The filtered-search window (Ctrl+Shift+F) and the summary window (Ctrl+I), beside this one.
    TFilterForm* filterForm();
    TSummaryForm* summaryForm();
    // The window that searches every list of the catalogue (Ctrl+Shift+K).
    TCatalogForm* catalogForm();
    // A catalogued list's file at the Entry at `ord` of its walk; when the file is missing, the
    // offer of the catalogue's copy.
    void catalogOpenList(const std::string& listPath, std::uint32_t ord);
    // The window of where the space goes below the shown folder (Ctrl+Shift+M, T, L), and the
    // catalogue window's space window over every list, once made.
    TSpaceForm* spaceForm();
    TSpaceForm* catalogueSpaceForm();

    void undoClick();
    void copyPathsClick();
    void mmSaveTextClick();
    void mmPrintClick();
    void spbtAboutClick();
    CommandWindow* commandWindow();
    void spbtLinkBrelvikClick();

    // ---- controls ----
    QFrame* Panel = nullptr;
    QToolButton *spbtOpen = nullptr, *spbtBack = nullptr, *spbtForward = nullptr, *spbtUp = nullptr,
                *spbtSearch = nullptr, *spbtNeed = nullptr, *spbtNotNeed = nullptr,
                *spbtUnmark = nullptr, *spbtSave = nullptr, *spbtPrint = nullptr,
                *spbtSaveText = nullptr, *spbtAbout = nullptr;
    QWidget* Panel1 = nullptr;
    ui::LinkLabel* BRELVIKImage = nullptr;
    QTreeView* tvTreeOfFile = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTreeView* lvInfo = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N8 = nullptr, *pupComment = nullptr;
    // The parts' commands, as the toolbar, the menu and the tests name them.
    QAction *neededAction = nullptr, *notneededAction = nullptr, *clearAction = nullptr,
            *commentAction = nullptr, *helpAction = nullptr;
    QAction *backAction = nullptr, *forwardAction = nullptr, *upAction = nullptr;
    QAction *openAction = nullptr, *saveAction = nullptr, *searchAction = nullptr,
            *printAction = nullptr, *exportTextAction = nullptr, *undoAction = nullptr,
            *redoAction = nullptr;
    QAction *findAgainAction = nullptr, *closeAction = nullptr, *copyPathsAction = nullptr,
            *exportCsvAction = nullptr, *summaryAction = nullptr, *catalogAction = nullptr,
            *filteredSearchAction = nullptr, *commandsAction = nullptr;
    QAction *treemapAction = nullptr, *typesAction = nullptr, *largestAction = nullptr;
    // Every command of the window, in the order it was made.
    const QList<QAction*>& commands() const { return m_c->commands(); }

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- layout (infofileform.cpp) ----
    void buildControls();
    QToolButton* toolButton(const char* name, int left, int width, const char* themeIcon,
                            int standardIcon);
    // A light palette keeps the list's designed colours on white; a dark one is followed, with
    // the mark colours kept and every text readable on its background.
    void applyListColours();

    // ---- the parts and their wiring (infofileform_wiring.cpp) ----
    void makeParts();
    void wireParts();
    void bindToolbar();
    void buildPopupMenu();
    void connectControls();
    void guarded(const std::function<void()>& command) { m_c->guarded(command); }

    // First: every part is made with it and goes before it.
    std::unique_ptr<WindowContext> m_c;
    std::unique_ptr<DocumentController> m_documentCtl;
    std::unique_ptr<NavigationController> m_navigationCtl;
    std::unique_ptr<MarksController> m_marksCtl;
    std::unique_ptr<CommentController> m_commentCtl;
    std::unique_ptr<SearchController> m_searchCtl;
    std::unique_ptr<ExportController> m_exportCtl;
    std::unique_ptr<CatalogController> m_catalogCtl;
    std::unique_ptr<SpaceController> m_spaceCtl;
    std::unique_ptr<HelpController> m_helpCtl;
};

} // namespace kx
