// The main window's searches, the filtered-search window and the summary window.
#include "browser/gui/searchcontroller.h"

#include "browser/gui/filterform.h"
#include "browser/gui/maskform.h"
#include "browser/gui/summaryform.h"
#include "browser/gui/windowcontext.h"
#include "listfile/codepage.h"
#include "listfile/exactname.h"
#include "query/filter.h"

#include <QAction>
#include <QDir>

namespace kx {

// Four commands are registered. Both a newly shown list and a changed list go to listChanged,
// which drops the cached summaries and recomputes them.
SearchController::SearchController(WindowContext& context) : m_c(context) {
    using K = QKeySequence;
    searchAction = m_c.command(ui::Cap::find, {K(Qt::CTRL | Qt::Key_F)}, [this] { searchClick(); });
    findAgainAction =
        m_c.command(ui::Cap::findAgain, {K(Qt::Key_F3)}, [this] { searchAgainClick(); });
    filteredSearchAction = m_c.command(ui::Cap::filterTitle, {K(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
                                       [this] { filteredSearchClick(); });
    summaryAction =
        m_c.command(ui::Cap::summaryTitle, {K(Qt::CTRL | Qt::Key_I)}, [this] { summaryClick(); });
    connect(&m_c, &WindowContext::textsChanged, this, &SearchController::applyTexts);
    // Nothing of the list before may stay in the summary.
    connect(&m_c, &WindowContext::listClosing, this, &SearchController::forgetSummaries);
    connect(&m_c, &WindowContext::listShown, this, &SearchController::listChanged);
    connect(&m_c, &WindowContext::listChanged, this, &SearchController::listChanged);
}

// A list counts as present only when it has a root. Otherwise the user is told the list is empty,
// and every command that needs one stops.
bool SearchController::haveList() {
    if (m_c.root()) return true;
    m_c.showMessage(m_c.tables().message(ui::Msg::listEmpty));
    return false;
}

// ---------------------------------------------------------------- search

void SearchController::searchClick() {
    if (!haveList()) return;
    // The mask form is made once, parented to the window. Its texts are reapplied on each use so
    // it follows the current tables.
    if (!m_maskForm) m_maskForm = new TMaskForm(&m_c.window());
    m_maskForm->applyTexts(m_c.tables());
    // A cancelled dialog leaves the last mask and the current rows untouched.
    if (m_c.dialogs().execDialog(*m_maskForm) != QDialog::Accepted) return;
    searchFor(m_maskForm->mask());
}

void SearchController::searchAgainClick() {
    // F3 with no list or no earlier mask behaves like Find and opens the dialog.
    if (!m_c.root() || m_lastMask.isEmpty()) {
        searchClick();
        return;
    }
    searchFor(m_lastMask);
}

void SearchController::searchFor(const QString& maskText) {
    // The mask is remembered before the search runs, so F3 repeats it even when it found nothing.
    m_lastMask = maskText;
    // A character that the code page cannot store is in no name there, only in exact names.
    EntryFilter filter;
    filter.setMaskText(maskText.toStdString());
    const Entry* root = m_c.root();
    // The job receives its own copies of the root pointer and the filter, not references to this
    // function's locals.
    runSearch([root, filter] { return searchFiltered(root, filter); });
}

void SearchController::runSearch(std::function<SearchResults()> find,
                                 std::function<void(std::size_t)> then) {
    // The rows are cleared before the job starts, so no rows from an earlier view stay on show
    // during the search.
    m_c.model()->clear();
    m_c.run(JobView::panel, m_c.tables().caption(ui::Cap::searchingData), std::move(find),
            [this, then](bool, auto& outcome) {
                // The count is taken before the results are moved into the signal. If 12 entries
                // are found, `then` receives 12 after the navigator has shown them.
                SearchResults results = std::move(outcome.get());
                const std::size_t found = results.entries.size();
                emit resultsFound(std::move(results));
                if (then) then(found);
            });
}

// ---------------------------------------------------------------- the filtered search

TFilterForm* SearchController::filterForm() {
    // The filter form is made once. Its Find handler runs through guarded, as the window's other
    // handlers do.
    if (!m_filterForm) {
        m_filterForm = new TFilterForm(&m_c.window());
        m_filterForm->setFindHandler([this] { m_c.guarded([&] { filterFindClick(); }); });
    }
    return m_filterForm;
}

bool SearchController::showBeside(QDialog* form) {
    if (!haveList()) return false;
    // The form is shown modelessly rather than executed, so the main window stays usable beside
    // it.
    form->show();
    form->raise();
    form->activateWindow();
    return true;
}

void SearchController::filteredSearchClick() {
    filterForm()->applyTexts(m_c.tables());
    showBeside(m_filterForm);
}

void SearchController::filterFindClick() {
    if (!haveList()) return;
    EntryFilter filter;
    // When the fields do not give a filter, the search ends here and the current rows stay.
    if (!m_c.readFilterOf(*m_filterForm->fields, filter)) return;
    // A mask that the code page cannot store is in no name or comment there (the filter knows).
    const Entry* root = m_c.root();
    runSearch([root, filter] { return searchFiltered(root, filter); },
              [this](std::size_t found) { m_filterForm->fields->setFoundCount(found); });
}

// ---------------------------------------------------------------- summary

TSummaryForm* SearchController::summaryForm() {
    if (!m_summaryForm) m_summaryForm = new TSummaryForm(&m_c.window());
    return m_summaryForm;
}

void SearchController::summaryClick() {
    summaryForm()->applyTexts(m_c.tables());
    // The figures are computed only when the form is actually shown, because updateSummary does
    // nothing while the form is hidden.
    if (showBeside(m_summaryForm)) updateSummary();
}

void SearchController::applyTexts() {
    // Only forms that have already been made take the new texts.
    if (m_filterForm) m_filterForm->applyTexts(m_c.tables());
    if (m_summaryForm) m_summaryForm->applyTexts(m_c.tables());
}

void SearchController::forgetSummaries() {
    m_allSummary.reset();
    m_shownSummary.reset();
}

void SearchController::listChanged() {
    forgetSummaries();
    updateSummary();
}

void SearchController::updateSummary() {
    if (!m_summaryForm || !m_summaryForm->isVisible()) return;
    const Entry* root = m_c.root();
    // The whole-list summary is computed once and kept until the list closes or changes.
    if (!m_allSummary) m_allSummary = summarizeBelow(root);
    const Entry* shown = m_c.navigator().shown();
    // A null shown folder means the search results are on show.
    if (!shown) {
        // The search results: the rows themselves.
        m_shownSummary = summarize(m_c.model()->rowEntries());
    } else if (!m_shownSummary || m_summaryShown != shown) {
        // The folder's summary is recomputed only when the shown folder has changed. The root
        // reuses the whole-list summary instead of walking the tree again.
        m_shownSummary = shown == root ? *m_allSummary : summarizeBelow(shown);
    }
    m_summaryShown = shown;
    // A selected folder counts with everything below it.
    const Summary selected = summarizeWithin(m_c.selectedRowEntries());
    // With no document the header text is empty.
    const Document* doc = m_c.document();
    // The path is shown with the platform's native separators.
    m_summaryForm->showFigures(QDir::toNativeSeparators(m_c.listFilePath()),
                               fromAnsi(doc ? doc->headerText() : std::string()),
                               root ? nameText(*root) : QString(), *m_allSummary, *m_shownSummary,
                               selected);
}

} // namespace kx
