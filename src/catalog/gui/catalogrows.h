// The rows that the catalogue window's search found: the table model over them, and its sorting
// by a column header.
#pragma once

#include "catalog/gui/catalogsearch.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

namespace kx {

// The rows of the search's table; one row per CatalogRow, five columns.
class CatalogRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<CatalogRow> rows);
    void appendRows(std::vector<CatalogRow>& rows);
    void setHeaders(const QStringList& headers);
    const std::vector<CatalogRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    std::vector<CatalogRow> m_rows;
    QStringList m_headers;
};

// Sorting by a column header: the size column by value, the others by their text.
class CatalogRowsSorter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;
};

} // namespace kx
