#pragma once

#include <QObject>
#include <QPointer>

#include "db/DataSet.h"
class QWidget;

// Ties a control (QLineEdit, QComboBox, QCheckBox, QPlainTextEdit) to a field of a data set both
// ways: the control shows the current record's value, and what the user enters is stored in
// the field (starting an edit when the data set is browsing). Lives as a child of the control.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    static FieldBinding* bind(QWidget* control, DataSet* dataSet, const QString& fieldName);
    // The binding of a control, or nullptr when it is not bound.
    static FieldBinding* of(const QWidget* control);

    QWidget* control() const { return control_; }
    DataSet* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return fieldName_; }
    Field* field() const;

    // Shows the field's value in the control.
    void refresh();
    // Stores the control's value in the field; false (after showing why) when it is refused.
    // A refused text stays in its box, with the focus, for the user to correct.
    bool commit();
    // The box shows a text the field does not hold: typed and not yet stored, or refused.
    bool pending() const;
    // The last commit was refused and the box still shows what was refused.
    bool refused() const { return refused_; }

private:
    FieldBinding(QWidget* control, DataSet* dataSet, const QString& fieldName);
    QVariant controlValue() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* control_;
    QPointer<DataSet> dataSet_;
    QString fieldName_;
    bool busy_ = false;
    bool refused_ = false;
};
