// The treemap widget.
#include "browser/gui/treemapview.h"

#include "browser/marks.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace kx {

// Mouse tracking makes Qt deliver mouse moves even with no button held. The opaque-paint attribute
// tells Qt not to clear the background before paintEvent, because paintEvent draws m_image
// instead.
TreemapView::TreemapView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The callbacks are replaced before setCells runs, so the picture it paints already uses the new
// fill and name.
void TreemapView::setContent(Content content, std::vector<TreemapCell> cells) {
    m_content = std::move(content);
    setCells(std::move(cells));
}

// The image is painted here, once per layout, and update() only schedules a paint that copies it.
void TreemapView::setCells(std::vector<TreemapCell> cells) {
    m_cells = std::move(cells);
    repaintImage();
    update();
}

void TreemapView::recolour() {
    repaintImage();
    update();
}

out::TreemapColours TreemapView::colours() const {
    const QColor base = palette().color(QPalette::Base);
    // The mask drops the alpha byte and leaves 0xRRGGBB, so the light or dark set follows the
    // palette's base colour.
    return isDarkBackground(base.rgb() & 0xffffff) ? out::TreemapColours::dark()
                                                   : out::TreemapColours::light();
}

out::TreemapPicture TreemapView::picture() const {
    out::TreemapPicture p;
    // The picture points at m_cells rather than holding them, so it is valid only until m_cells is
    // replaced.
    p.cells = &m_cells;
    p.width = width();
    p.height = height();
    p.colours = colours();
    p.fill = m_content.fill;
    p.name = m_content.name;
    p.title = m_content.title;
    return p;
}

std::string TreemapView::svg() const {
    return out::treemapSvg(picture());
}

void TreemapView::repaintImage() {
    const out::TreemapPicture p = picture();
    // A widget of width or height 0 still gets a 1×1 image, because a QImage of zero size is null
    // and cannot be filled or painted on.
    m_image = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    m_image.fill(QColor::fromRgb(p.colours.background));
    // Without a fill callback only the background is drawn.
    if (!p.fill) return;
    QPainter painter(&m_image);
    const QColor line = QColor::fromRgb(p.colours.line);
    const QColor text = QColor::fromRgb(p.colours.text);
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(small);
    for (const TreemapCell& cell : m_cells) {
        const TreemapRect& r = cell.rect;
        const std::uint32_t fill = cell.folder ? p.colours.folder : p.fill(cell);
        // A cell under one pixel in area, e.g. x=10.2, w=0.5, h=1.5 (area 0.75), sets only the
        // pixel at its centre: int(10.45) gives column 10. The alpha byte is set so the RGB32
        // pixel is opaque.
        if (r.w * r.h < 1) {
            // Below a pixel: its colour on the pixel it falls in, as fast as a store.
            const int x = int(r.x + r.w / 2), y = int(r.y + r.h / 2);
            if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
                reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = 0xff000000u | fill;
            continue;
        }
        const QRectF rect(r.x, r.y, r.w, r.h);
        painter.fillRect(rect, QColor::fromRgb(fill));
        // Only cells of at least 3 pixels each way get a border. The -0.5 keeps the pen's right
        // and bottom edge inside the cell.
        if (r.w >= 3 && r.h >= 3) {
            painter.setPen(line);
            painter.drawRect(rect.adjusted(0, 0, -0.5, -0.5));
        }
        if (!out::hasRoomForName(cell)) continue;
        // The name is cut to the cell's width, and an empty result means nothing fitted.
        const std::string name = out::fittedName(p.name(cell), r.w);
        if (name.empty()) continue;
        painter.setPen(text);
        // The text starts 3 px in from the left, with its baseline 12 px down, just under an 11 px
        // font.
        painter.drawText(QPointF(r.x + 3, r.y + 12), QString::fromStdString(name));
    }
}

void TreemapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void TreemapView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // With a layout callback, the owner lays the cells out again for area() and calls setCells.
    // Without one, the old cells are painted again at the new size.
    if (m_content.layout)
        emit layoutWanted();
    else
        repaintImage();
}

void TreemapView::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange) recolour();
}

int TreemapView::cellAtPoint(const QPoint& p, int depth) const {
    // Adding 0.5 tests the centre of the pixel. A depth of -1 asks for the deepest cell.
    return cellAt(m_cells, p.x() + 0.5, p.y() + 0.5, depth);
}

QString TreemapView::cellTitle(const TreemapCell& c) const {
    return QString::fromStdString(m_content.title(c));
}

bool TreemapView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int cell = cellAtPoint(help->pos());
        // The tooltip shows only when a cell is hit and a title callback is set; otherwise any
        // tooltip still showing is hidden. Returning true keeps QWidget from handling the event
        // again.
        if (cell >= 0 && m_content.title)
            QToolTip::showText(help->globalPos(), cellTitle(m_cells[std::size_t(cell)]), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void TreemapView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int cell = cellAtPoint(e->position().toPoint());
    if (cell >= 0) emit cellClicked(cell);
}

void TreemapView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Depth 0 picks the top-level cell, whatever nested cell lies under the mouse.
    const int cell = cellAtPoint(e->position().toPoint(), 0);
    if (cell >= 0) emit cellDoubleClicked(cell);
}

} // namespace kx
