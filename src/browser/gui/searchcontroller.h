// The main window's searches and the windows beside it: the mask search and F3, the filtered
// search window, and the summary window kept up to date while it is open.
#pragma once

#include "query/search.h"
#include "query/summary.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QAction;
class QDialog;

namespace kx {

class Entry;
class TFilterForm;
class TMaskForm;
class TSummaryForm;
class WindowContext;

class SearchController : public QObject {
    Q_OBJECT
public:
    explicit SearchController(WindowContext& context);

    QAction *searchAction = nullptr, *findAgainAction = nullptr, *filteredSearchAction = nullptr,
            *summaryAction = nullptr;

    void searchClick();
    void searchAgainClick();
    void filteredSearchClick();
    void filterFindClick();
    TFilterForm* filterForm();
    void summaryClick();
    TSummaryForm* summaryForm();
    // The search-mask window of the program, made on demand when not given.
    void setMaskForm(TMaskForm* form) { m_maskForm = form; }

    // Refills the summary window when it is open. The totals of the whole list and of the shown
    // folder are walked again only after a change of the list or of the folder shown.
    void updateSummary();

signals:
    // A search has found `results`: the window shows them.
    void resultsFound(SearchResults results);

private:
    void applyTexts();
    void listChanged();
    void forgetSummaries();
    void searchFor(const QString& mask);
    // Runs a search behind the busy panel and shows its results; `then` is told how many were
    // found.
    void runSearch(std::function<SearchResults()> find, std::function<void(std::size_t)> then = {});
    // Shows a window that stays open beside the main one; without a list, says so instead.
    bool showBeside(QDialog* form);
    // Without a list, says so; true when there is one.
    bool haveList();

    WindowContext& m_c;
    QString m_lastMask; // the mask of the last search, for F3
    TMaskForm* m_maskForm = nullptr;
    TFilterForm* m_filterForm = nullptr;
    TSummaryForm* m_summaryForm = nullptr;
    std::optional<Summary> m_allSummary, m_shownSummary;
    const Entry* m_summaryShown = nullptr; // the folder m_shownSummary is of
};

} // namespace kx
