// The main window's handlers, each passing on to the part that does the work.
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

#include <QToolButton>

namespace kx {

// Each window goes to the part that uses it. A null about window leaves the help part to make its
// own on first use.
void TInfoFileForm::setForms(TMaskForm* mask, ui::TAboutForm* about, TCommentForm* comment) {
    m_searchCtl->setMaskForm(mask);
    m_helpCtl->setAboutForm(about);
    m_commentCtl->setForm(comment);
}

// ---- document ----
bool TInfoFileForm::openFromCommandLine() const {
    // FormShow starts an open when this is true.
    return m_documentCtl->openFromCommandLine();
}
bool TInfoFileForm::FormCloseQuery() {
    // Called from the close query; true only when the window may close now.
    return m_documentCtl->closeQuery();
}
void TInfoFileForm::spbtOpenClick(QWidget* initiator) {
    // The toolbar button passes itself and gives true. Any other initiator, such as the window
    // itself from FormShow, gives false.
    m_documentCtl->open(initiator == spbtOpen);
}
bool TInfoFileForm::spbtSaveClick(QWidget* /*initiator*/) {
    // The initiator is not used: every save goes the same way.
    return m_documentCtl->save();
}
bool TInfoFileForm::openDroppedFiles(const QStringList& paths) {
    return m_documentCtl->openDropped(paths);
}
void TInfoFileForm::undoClick() {
    m_documentCtl->undoClick();
}

// ---- navigation ----
void TInfoFileForm::showFolder(const Entry* folder) {
    m_navigationCtl->showFolder(folder);
}
void TInfoFileForm::tvTreeOfFileClick() {
    m_navigationCtl->treeClick();
}
void TInfoFileForm::tvTreeOfFileKeyMove() {
    // Reached from the folder tree only when a key has moved its current node; moves made by
    // clicks come through tvTreeOfFileClick.
    m_navigationCtl->treeKeyMove();
}
void TInfoFileForm::tvTreeOfFileMouseUp(const QPoint& viewportPos) {
    // The position is in the tree viewport's coordinates. The event filter calls tvTreeOfFileClick
    // first and then this, and only for the left button.
    m_navigationCtl->treeMouseUp(viewportPos);
}
void TInfoFileForm::lvInfoDblClick() {
    m_navigationCtl->rowActivated(false);
}
void TInfoFileForm::lvInfoKeyDown(int key) {
    // The event filter passes the key only when no modifier other than keypad, Shift or Ctrl is
    // held, so Enter on the keypad and Shift+Enter arrive as Enter.
    m_navigationCtl->rowKey(key);
}
void TInfoFileForm::lvInfoChange() {
    m_navigationCtl->rowSelectionChanged();
}
void TInfoFileForm::lvInfoColumnClick(int column) {
    m_navigationCtl->columnClick(column);
}
void TInfoFileForm::spbtBackClick() {
    m_navigationCtl->back();
}
void TInfoFileForm::spbtForwardClick() {
    m_navigationCtl->forward();
}
void TInfoFileForm::spbtUpClick() {
    m_navigationCtl->up();
}

// ---- marks and comments ----
void TInfoFileForm::N1Click() {
    m_marksCtl->N1Click();
}
void TInfoFileForm::N2Click() {
    m_marksCtl->N2Click();
}
void TInfoFileForm::N6Click() {
    m_marksCtl->N6Click();
}
bool TInfoFileForm::lvInfoContextPopup() {
    // The marks part is given the window's popup menu and decides which of its items show.
    return m_marksCtl->contextPopup(*PopupMenu);
}
void TInfoFileForm::spbtCommentClick() {
    m_commentCtl->spbtCommentClick();
}

// ---- search and the windows beside ----
void TInfoFileForm::spbtSearchClick() {
    m_searchCtl->searchClick();
}
TFilterForm* TInfoFileForm::filterForm() {
    return m_searchCtl->filterForm();
}
TSummaryForm* TInfoFileForm::summaryForm() {
    return m_searchCtl->summaryForm();
}

// ---- where the space goes ----
TSpaceForm* TInfoFileForm::spaceForm() {
    return m_spaceCtl->spaceForm();
}
TSpaceForm* TInfoFileForm::catalogueSpaceForm() {
    return m_spaceCtl->catalogueForm();
}

// ---- catalogue ----
TCatalogForm* TInfoFileForm::catalogForm() {
    return m_catalogCtl->catalogForm();
}
void TInfoFileForm::catalogOpenList(const std::string& listPath, std::uint32_t ord) {
    // The part opens the list file at the Entry numbered `ord` in its walk, or offers the
    // catalogue's copy when the file is missing.
    m_catalogCtl->openList(listPath, ord);
}

// ---- export, print and help ----
void TInfoFileForm::mmSaveTextClick() {
    m_exportCtl->saveTextClick();
}
void TInfoFileForm::mmPrintClick() {
    m_exportCtl->printClick();
}
void TInfoFileForm::copyPathsClick() {
    m_exportCtl->copyPathsClick();
}
void TInfoFileForm::spbtAboutClick() {
    m_helpCtl->spbtAboutClick();
}
void TInfoFileForm::spbtLinkBrelvikClick() {
    m_helpCtl->spbtLinkBrelvikClick();
}
CommandWindow* TInfoFileForm::commandWindow() {
    // The command window is made on the first call, without texts until it is shown through the
    // command.
    return m_helpCtl->commandWindow();
}

} // namespace kx
