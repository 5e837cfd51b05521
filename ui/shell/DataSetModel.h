#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "db/DataSet.h"

#include <functional>

class Prompter;
class QTableView;

// A grid's view of a data set: one row per visible record, and the record being inserted at
// the place it will take; one column per visible field with its display label. Follows the data
// set's changes without closing an open cell editor when only values changed; editing goes
// through the data set's fields.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return dataSet_; }
    Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // How a value of the field reads in a grid cell.
    static QString displayText(const Field& field, const QVariant& value);

    // The grid row of a record of the data set, and back (-1 for the record being inserted).
    int gridRow(int record) const;
    int recordOf(int row) const;
    // The grid row of the data set's cursor: the record being inserted while there is one.
    int currentGridRow() const;

signals:
    // The data set's cursor moved to this row.
    void currentRowChanged(int row);

private:
    // Rows or columns came or went: the views start again; else only the values are redrawn.
    void follow();
    void reset();
    int shownRows() const;
    QPointer<DataSet> dataSet_;
    QList<Field*> columns_;
    int rows_ = 0;
};

// Keeps a grid's selected row and its data set's cursor together (the grid shows the data set
// through a DataSetModel).
void followCursor(QTableView* grid, DataSet* dataSet, std::function<Prompter&()> prompter);
