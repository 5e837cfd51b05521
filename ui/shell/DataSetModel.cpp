#include "shell/DataSetModel.h"

#include "shell/GuiPrompter.h"
#include "Dates.h"
#include "db/DataSet.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
    columns_ = dataSet_ ? dataSet_->visibleFields() : QList<Field*>();
    if (!dataSet_)
        return;
    // The fields die with their data set: forget them first.
    connect(dataSet_, &QObject::destroyed, this, [this] {
        beginResetModel();
        columns_.clear();
        endResetModel();
    });
    connect(dataSet_, &DataSet::dataSetChanged, this, &DataSetModel::reset);
    connect(dataSet_, &DataSet::stateChanged, this, &DataSetModel::reset);
    connect(dataSet_, &DataSet::recordChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataSet_, &DataSet::scrolled, this,
            [this] { emit currentRowChanged(dataSet_->recNo()); });
}

void DataSetModel::reset() {
    beginResetModel();
    columns_ = dataSet_ ? dataSet_->visibleFields() : QList<Field*>();
    endResetModel();
    if (dataSet_ && dataSet_->active())
        emit currentRowChanged(dataSet_->recNo());
}

Field* DataSetModel::fieldAt(int column) const {
    return column >= 0 && column < columns_.size() ? columns_.at(column) : nullptr;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !dataSet_ || !dataSet_->active())
        return 0;
    return dataSet_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QString DataSetModel::displayText(const Field& field, const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (field.dataType()) {
    case FieldType::Date:
        return Dates::format(value.toDate());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nee");
    case FieldType::Float:
        return QLocale().toString(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    Field* field = fieldAt(index.column());
    if (!field || !dataSet_)
        return {};
    const QVariant value = dataSet_->valueAt(index.row(), field->index());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*field, value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole: {
        const FieldType t = field->dataType();
        const bool number = t == FieldType::Integer || t == FieldType::SmallInt ||
                            t == FieldType::AutoInc || t == FieldType::Float;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    Field* field = fieldAt(section);
    return field ? field->displayName() : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Field* field = fieldAt(index.column());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (field && !field->readOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* field = fieldAt(index.column());
    if (role != Qt::EditRole || !field || !dataSet_)
        return false;
    return userAction([&] {
        if (dataSet_->recNo() != index.row())
            dataSet_->moveTo(index.row());
        dataSet_->edit();
        field->setValue(value);
    });
}

void followCursor(QTableView* grid, DataSet* dataSet, std::function<Prompter&()> prompter) {
    auto* model = qobject_cast<DataSetModel*>(grid->model());
    QObject::connect(model, &DataSetModel::currentRowChanged, grid, [grid](int row) {
        if (row >= 0 && row != grid->currentIndex().row())
            grid->selectRow(row);
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [dataSet, prompter](const QModelIndex& current) {
                         if (current.isValid() && dataSet->active() &&
                             dataSet->recNo() != current.row())
                             runGuarded(prompter(), [&] { dataSet->moveTo(current.row()); });
                     });
}
