#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataSet;

enum class FieldType { Integer, SmallInt, AutoInc, Float, Boolean, Date, String, Memo };

// The definition of a column: what it may hold and how the user sees it.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for String
    bool required = false;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    QVariant defaultValue;
    QString displayLabel;
    bool readOnly = false;
    // A bound or default that moves with the calendar is asked anew at every use, so a program
    // left running into a new year follows it.
    std::function<double()> maxValueNow;
    std::function<QVariant()> defaultValueNow;

    std::optional<double> upperBound() const {
        return maxValueNow ? std::optional<double>(maxValueNow()) : maxValue;
    }
    QVariant initialValue() const { return defaultValueNow ? defaultValueNow() : defaultValue; }
};

// A field of a data set's current record. Values are held in one canonical form per type:
// int, double, bool, QDate or QString; an empty value is an invalid QVariant.
class Field {
public:
    enum class Kind { Data, Lookup, Calculated };

    Field(DataSet& owner, int index, FieldDef def);

    const QString& fieldName() const { return def_.name; }
    QString displayName() const;
    FieldType dataType() const { return def_.type; }
    Kind kind() const { return kind_; }
    int index() const { return index_; }
    int size() const { return def_.size; }
    bool required() const { return def_.required; }
    bool readOnly() const { return def_.readOnly || kind_ == Kind::Calculated; }
    const FieldDef& definition() const { return def_; }
    DataSet& dataSet() const { return owner_; }

    // Shown in grids (hidden fields can still be searched and read).
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setRequired(bool required) { def_.required = required; }
    void setReadOnly(bool readOnly) { def_.readOnly = readOnly; }
    void setDisplayLabel(const QString& label) { def_.displayLabel = label; }
    void setRange(std::optional<double> minValue, std::optional<double> maxValue);

    // Value in the current record (the edit buffer while editing).
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }
    int asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    bool asBoolean() const { return value().toBool(); }
    QDate asDate() const { return value().toDate(); }
    QString asString() const;

    // Stores a value in the edit buffer after checking it (type, size, range, OnValidate).
    // Throws KorError with a Dutch message; the stored value is then unchanged.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    // A value turned into this field's form, or a KorError when it does not fit.
    QVariant checked(const QVariant& value) const;
    // A stored value turned into this field's form without checks (reading the database).
    QVariant fromStorage(const QVariant& raw) const;
    // The value of a field so defined as either engine returns it (SQLite: dates as text).
    static QVariant fromStorage(const FieldDef& def, const QVariant& raw);
    static QVariant toStorage(const QVariant& value);

    // Runs before a new value is stored; throw to refuse it.
    std::function<void(Field&, const QVariant& newValue)> onValidate;
    // Runs after a new value was stored.
    std::function<void(Field&)> onChange;

    // Look-up: shows resultField of the lookup row whose lookupKey equals keyField here.
    void setLookup(DataSet* lookupDataSet, const QString& keyField, const QString& lookupKey,
                   const QString& resultField);
    // Calculated: the value is computed from the record it belongs to.
    void setCalculation(std::function<QVariant(const DataSet&)> calc);

private:
    friend class DataSet;
    QVariant lookupValue() const;
    void setLookupValue(const QVariant& value);

    DataSet& owner_;
    int index_;
    FieldDef def_;
    Kind kind_ = Kind::Data;
    bool visible_ = true;
    DataSet* lookupDataSet_ = nullptr;
    QString lookupKeyField_, lookupKey_, lookupResult_;
    std::function<QVariant(const DataSet&)> calc_;
};
