// The rows that the catalogue window's search found, as a table, and their sorting.
#include "catalog/gui/catalogrows.h"

#include "listfile/codepage.h"
#include "query/size80.h"

#include <iterator>

namespace kx {

namespace {
// Five columns: list, caption, size, changed and comment, as data's switch lays them out.
constexpr int kColumns = 5;
constexpr int kSizeColumn = 2;
} // namespace

// The proxy hands over source indexes, so their rows index the source model's vector directly.
// Sizes compare by value, because as text "9" would sort after "10"; every other column compares
// its shown text by the locale's rules.
bool CatalogRowsSorter::lessThan(const QModelIndex& a, const QModelIndex& b) const {
    const auto* m = static_cast<const CatalogRowsModel*>(sourceModel());
    if (a.column() == kSizeColumn)
        return compareSizes(m->rows()[std::size_t(a.row())].sizeValue,
                            m->rows()[std::size_t(b.row())].sizeValue) < 0;
    return QString::localeAwareCompare(a.data().toString(), b.data().toString()) < 0;
}

void CatalogRowsModel::setRows(std::vector<CatalogRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The caller's rows are moved out and left as moved-from elements. Example: 100 rows held and 30
// appended announce rows 100 to 129; an empty vector returns early, as last would fall below
// first.
void CatalogRowsModel::appendRows(std::vector<CatalogRow>& rows) {
    if (rows.empty()) return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

// All five columns are announced as changed, whatever the number of headers given.
void CatalogRowsModel::setHeaders(const QStringList& headers) {
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int CatalogRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CatalogRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CatalogRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const CatalogRow& r = m_rows[std::size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == kSizeColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case 0:
        // A labelled disk by its label; the path is in the tooltip.
        if (role == Qt::DisplayRole && !r.listLabel.empty())
            return QString::fromStdString(r.listLabel);
        // Reached for the tooltip and for lists without a label.
        return QString::fromStdString(r.listPath);
    case 1:
        return QString::fromStdString(r.caption);
    case kSizeColumn:
        // The size is already formatted text (see sizeCell) and only needs widening here.
        return QString::fromLatin1(r.size);
    case 3:
        return fromAnsi(r.changed);
    default:
        return fromAnsi(r.comment);
    }
}

QVariant CatalogRowsModel::headerData(int section, Qt::Orientation o, int role) const {
    // Sections past the headers given stay blank, so until setHeaders runs the table shows no
    // captions.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= m_headers.size()) return {};
    return m_headers[section];
}

} // namespace kx
