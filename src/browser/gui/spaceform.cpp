// The window of where the space goes.
#include "browser/gui/spaceform.h"

#include "support/strings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kx {

using ui::Cap;

// A non-modal window with its own title bar and minimise, maximise and close buttons. The tabs are
// added in the order of the Tab enum, so a tab's index is its Tab value, as m_stale and showTab
// use it. Switching tabs fills the new tab when it is stale.
TSpaceForm::TSpaceForm(QWidget* parent, const ui::StringTables& tables)
    : QDialog(parent), m_t(tables) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    lblPlace = new QLabel(this);
    lblPlace->setTextFormat(Qt::PlainText);
    lblPlace->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblPlace);
    tabs = new QTabWidget(this);
    tabs->addTab(buildTreemapTab(), QString());
    tabs->addTab(buildTypesTab(), QString());
    largest = new LargestView(tabs);
    tabs->addTab(largest, QString());
    layout->addWidget(tabs, 1);
    connect(tabs, &QTabWidget::currentChanged, this, [this] { fillShownTab(); });
    connect(largest, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (m_handlers.fileActivated) m_handlers.fileActivated(LargestView::keyOf(item));
    });
    // Runs before any source exists, so the place label stays empty until setSource.
    applyTexts();
    resize(900, 640);
}

QWidget* TSpaceForm::buildTreemapTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    btBack = new QPushButton(page);
    btUp = new QPushButton(page);
    cbColouring = new QComboBox(page);
    // Two items: index 0 colours by type and index 1 by mark, which byMarks reads.
    cbColouring->addItems({QString(), QString()});
    btLargest = new QPushButton(page);
    btPng = new QPushButton(page);
    btSvg = new QPushButton(page);
    for (QWidget* w : std::initializer_list<QWidget*>{btBack, btUp, cbColouring, btLargest})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(btPng);
    bar->addWidget(btSvg);
    auto* legend = new QHBoxLayout;
    layout->addLayout(legend);
    // One swatch in the group's colour and one label per type group; the labels get their texts in
    // applyTexts.
    for (int g = 0; g < kTypeGroups; ++g) {
        auto* swatch = new QLabel(page);
        swatch->setFixedSize(12, 12);
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(typeGroupColour(TypeGroup(g))));
        swatch->setPalette(p);
        legend->addWidget(swatch);
        m_legend[g] = new QLabel(page);
        legend->addWidget(m_legend[g]);
        legend->addSpacing(8);
    }
    legend->addStretch(1);
    treemap = new TreemapView(page);
    layout->addWidget(treemap, 1);

    // A handler the owner did not set makes the button do nothing.
    const auto call = [](const std::function<void()>& f) {
        if (f) f();
    };
    connect(btBack, &QPushButton::clicked, this, [this, call] { call(m_handlers.back); });
    connect(btUp, &QPushButton::clicked, this, [this, call] { call(m_handlers.up); });
    connect(btLargest, &QPushButton::clicked, this, [this] { showTab(largestTab); });
    connect(btPng, &QPushButton::clicked, this, [this] {
        if (m_handlers.save) m_handlers.save(false);
    });
    connect(btSvg, &QPushButton::clicked, this, [this] {
        if (m_handlers.save) m_handlers.save(true);
    });
    // A new colouring reads the whole content again through a job instead of only recolouring.
    connect(cbColouring, &QComboBox::currentIndexChanged, this, [this] {
        if (m_source) readTreemap();
    });
    connect(treemap, &TreemapView::layoutWanted, this, [this] { layOutTreemap(); });
    // The view reports a cell index into treemap->cells(), and the cell itself is handed on.
    connect(treemap, &TreemapView::cellClicked, this, [this](int cell) {
        if (m_handlers.cellClicked) m_handlers.cellClicked(treemap->cells()[std::size_t(cell)]);
    });
    connect(treemap, &TreemapView::cellDoubleClicked, this, [this](int cell) {
        if (m_handlers.cellDoubleClicked)
            m_handlers.cellDoubleClicked(treemap->cells()[std::size_t(cell)]);
    });
    return page;
}

// The type table sits above the largest files of the selected type. Each change of the current row
// reads that list again.
QWidget* TSpaceForm::buildTypesTab() {
    auto* split = new QSplitter(Qt::Vertical);
    types = new TypesView(split);
    auto* lower = new QWidget(split);
    auto* layout = new QVBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    m_typeFilesLabel = new QLabel(lower);
    layout->addWidget(m_typeFilesLabel);
    typeFiles = new LargestView(lower);
    layout->addWidget(typeFiles, 1);
    connect(types, &QTreeWidget::currentItemChanged, this, [this] { showTypeFiles(); });
    connect(typeFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (m_handlers.fileActivated) m_handlers.fileActivated(LargestView::keyOf(item));
    });
    return split;
}

void TSpaceForm::applyTexts() {
    setWindowTitle(m_t.caption(Cap::spaceTitle));
    tabs->setTabText(treemapTab, m_t.caption(Cap::treemapTab));
    tabs->setTabText(typesTab, m_t.caption(Cap::typesTab));
    tabs->setTabText(largestTab, m_t.caption(Cap::largestTab));
    btBack->setText(m_t.caption(Cap::back));
    btUp->setText(m_t.caption(Cap::up));
    btLargest->setText(m_t.caption(Cap::largestTab));
    btPng->setText(m_t.caption(Cap::savePng));
    btSvg->setText(m_t.caption(Cap::saveSvg));
    cbColouring->setItemText(0, m_t.caption(Cap::colourByType));
    cbColouring->setItemText(1, m_t.caption(Cap::colourByMark));
    for (int g = 0; g < kTypeGroups; ++g)
        m_legend[g]->setText(typeGroupText(m_t, TypeGroup(g)));
    types->applyTexts(m_t);
    typeFiles->applyTexts(m_t);
    largest->applyTexts(m_t);
    if (m_source) lblPlace->setText(m_source->place(m_t));
    showTypeFiles();
}

bool TSpaceForm::byMarks() const {
    return cbColouring->currentIndex() == 1;
}

// Only the colouring by mark depends on marks. A fresh treemap on the visible, current tab is
// recoloured in place; otherwise the tab is marked stale, so fillShownTab reads it again when it
// shows.
void TSpaceForm::marksChanged() {
    if (!byMarks() || !m_source) return;
    if (isVisible() && tabs->currentIndex() == treemapTab && !m_stale[treemapTab])
        treemap->recolour();
    else
        m_stale[treemapTab] = true;
}

void TSpaceForm::setSource(std::shared_ptr<SpaceSource> source) {
    m_source = std::move(source);
    refresh();
}

// All three tabs become stale, but only the current one is read now; the others are read by
// fillShownTab when shown.
void TSpaceForm::refresh() {
    for (bool& stale : m_stale)
        stale = true;
    if (!m_source) {
        // Nothing of a source that is gone may stay: the views hold its Entries.
        treemap->setContent({}, {});
        types->clear();
        typeFiles->clear();
        largest->clear();
        lblPlace->clear();
        return;
    }
    lblPlace->setText(m_source->place(m_t));
    fillShownTab();
}

void TSpaceForm::showTab(Tab tab) {
    tabs->setCurrentIndex(tab);
    fillShownTab();
}

// The job holds its own pointer to the source, keeping it alive while work runs. The closure it
// hands back shows only if the window's source is still that one. Example: the user moves from
// folder A to B while A is read; m_source is then B, so A's result is dropped. Without a run
// handler, the job and its closure run here at once.
void TSpaceForm::run(
    JobKind kind, std::function<std::function<void()>(const std::shared_ptr<SpaceSource>&)> work) {
    if (!m_source) return;
    std::shared_ptr<SpaceSource> source = m_source;
    Job job = [this, source, work = std::move(work)]() -> std::function<void()> {
        std::function<void()> show = work(source);
        return [this, source, show = std::move(show)] {
            if (source == m_source && show) show();
        };
    };
    if (m_handlers.run)
        m_handlers.run(kind, std::move(job));
    else
        job()();
}

// The area is taken when the read starts. If the view's size changed by the time the result shows,
// a layout job is queued for the new size.
void TSpaceForm::readTreemap() {
    const bool marks = byMarks();
    const TreemapRect area = treemap->area();
    run(JobKind::read, [this, marks, area](const std::shared_ptr<SpaceSource>& source) {
        TreemapView::Content content = source->treemap(marks);
        std::vector<TreemapCell> cells = content.layout(area);
        return [this, area, content = std::move(content), cells = std::move(cells)]() mutable {
            treemap->setContent(std::move(content), std::move(cells));
            m_stale[treemapTab] = false;
            // The view changed its size while the job ran: laid out again for the new one.
            if (area.w != treemap->area().w || area.h != treemap->area().h) layOutTreemap();
        };
    });
}

// Reuses the layout function of the content shown; before the first read there is none, and
// nothing happens. The owner's queue keeps only the latest layout.
void TSpaceForm::layOutTreemap() {
    const TreemapView::Content& content = treemap->content();
    if (!m_source || !content.layout) return;
    const auto layout = content.layout;
    const TreemapRect area = treemap->area();
    run(JobKind::layout, [this, layout, area](const std::shared_ptr<SpaceSource>&) {
        return [this, cells = layout(area), area]() mutable {
            // A later size asks again; cells for another size are not shown.
            if (area.w == treemap->area().w && area.h == treemap->area().h)
                treemap->setCells(std::move(cells));
        };
    });
}

// Only a stale current tab is read. The index is -1 when there is no current tab.
void TSpaceForm::fillShownTab() {
    const int tab = tabs->currentIndex();
    if (!m_source || tab < 0 || !m_stale[tab]) return;
    // A read that fails leaves the tab stale: it is read again when it shows again.
    switch (Tab(tab)) {
    case treemapTab:
        readTreemap();
        break;
    case typesTab:
        // The types tab is marked fresh before showTypeFiles runs, so the files of the current
        // type are read at once.
        run(JobKind::read, [this](const std::shared_ptr<SpaceSource>& source) {
            return [this, totals = source->types()] {
                types->setTotals(totals, m_t);
                m_stale[typesTab] = false;
                showTypeFiles();
            };
        });
        break;
    case largestTab:
        run(JobKind::read, [this](const std::shared_ptr<SpaceSource>& source) {
            return [this, rows = source->largest({})]() mutable {
                largest->setRows(std::move(rows));
                m_stale[largestTab] = false;
            };
        });
        break;
    }
}

// The label names all types when no row is selected, the extension for an extension row, and the
// group name for a group row. While the types tab is stale no read starts; the types read calls
// this again when it ends.
void TSpaceForm::showTypeFiles() {
    QTreeWidgetItem* item = types->currentItem();
    const TypeChoice choice = TypesView::choiceOf(item);
    const QString type = !item                 ? m_t.caption(Cap::allTypes)
                         : choice.oneExtension ? item->text(TypesView::colExtension)
                                               : typeGroupText(m_t, choice.group);
    m_typeFilesLabel->setText(m_t.caption(Cap::largestOfType).arg(type));
    if (m_stale[typesTab]) return;
    run(JobKind::read, [this, choice](const std::shared_ptr<SpaceSource>& source) {
        return [this, rows = source->largest(choice)]() mutable {
            typeFiles->setRows(std::move(rows));
        };
    });
}

} // namespace kx
