// The window of where the space goes, beside the main window or the catalogue window: the
// treemap (Back, Up, the colouring, the export as PNG and SVG, a legend of the type colours), the
// files and bytes by type with the largest files of the type clicked, and the largest files. What
// it shows comes from a source: a folder of the open list, or the whole catalogue. Every read of
// the source and every layout of the treemap is a job its owner runs away from the UI thread;
// the window only shows what the job hands back.
#pragma once

#include "browser/gui/spaceviews.h"
#include "browser/gui/treemapview.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kx {

// Read on the job's thread, one job at a time.
class SpaceSource {
public:
    virtual ~SpaceSource() = default;
    // What is shown: a folder's path, the catalogue.
    virtual QString place(const ui::StringTables& t) const = 0;
    virtual TreemapView::Content treemap(bool byMarks) = 0;
    virtual TypeTotals types() = 0;
    virtual std::vector<LargeRow> largest(const TypeChoice& choice) = 0;
};

class TSpaceForm : public QDialog {
    Q_OBJECT
public:
    enum Tab { treemapTab, typesTab, largestTab };

    // The tables must outlive the window.
    TSpaceForm(QWidget* parent, const ui::StringTables& tables);
    void applyTexts();
    // Shows what the source holds now; the tabs not shown are filled when they are.
    void setSource(std::shared_ptr<SpaceSource> source);
    SpaceSource* source() const { return m_source.get(); }
    // The source's figures changed (a mark, another folder): everything is read again.
    void refresh();
    void showTab(Tab tab);

    // A job: the work runs on a worker thread and returns what is then done here, on the UI
    // thread, with its result.
    using Job = std::function<std::function<void()>()>;
    enum class JobKind { read, layout };

    // What the owner does with the user's clicks, and how it runs the window's jobs.
    struct Handlers {
        std::function<void(const TreemapCell&)> cellClicked, cellDoubleClicked;
        std::function<void()> back, up;
        std::function<void(std::size_t key)> fileActivated;
        std::function<void(bool svg)> save;
        // Runs a job (a read of the source behind the progress window, or a layout behind the
        // busy cursor) and tells what fails (a catalogue may be gone or busy). Without it a job
        // runs here at once.
        std::function<void(JobKind, Job)> run;
    };
    void setHandlers(Handlers h) { m_handlers = std::move(h); }
    bool byMarks() const;
    // Marks changed: the treemap coloured by them is coloured again, at once when it shows, else
    // when it shows again.
    void marksChanged();

    QLabel* lblPlace = nullptr;
    QTabWidget* tabs = nullptr;
    QPushButton *btBack = nullptr, *btUp = nullptr, *btLargest = nullptr, *btPng = nullptr,
                *btSvg = nullptr;
    QComboBox* cbColouring = nullptr;
    TreemapView* treemap = nullptr;
    TypesView* types = nullptr;
    LargestView* typeFiles = nullptr; // the largest files of the type clicked
    LargestView* largest = nullptr;

private:
    QWidget* buildTreemapTab();
    QWidget* buildTypesTab();
    void fillShownTab();
    void showTypeFiles();
    // Reads the treemap's content and lays it out for the view's size.
    void readTreemap();
    void layOutTreemap();
    // Runs `work` (given the source) as a job; what it hands back is shown only while the source
    // is still the one it read.
    void run(JobKind kind,
             std::function<std::function<void()>(const std::shared_ptr<SpaceSource>&)> work);

    const ui::StringTables& m_t;
    std::shared_ptr<SpaceSource> m_source;
    Handlers m_handlers;
    QLabel* m_legend[kTypeGroups] = {};
    QLabel* m_typeFilesLabel = nullptr;
    bool m_stale[3] = {true, true, true};
};

} // namespace kx
