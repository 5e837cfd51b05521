#pragma once

// Small pop-ups for line edits bound to fields: a calendar for dates and a pocket calculator
// for amounts. The value goes back through the edit, so the field's own checks still apply.

#include <QString>
#include <optional>

class QLineEdit;

// The arithmetic of the pop-up calculator, as a pocket calculator does it: each operator
// applies what was entered before it, left to right. Whole numbers only; results are rounded.
class PocketCalculator {
public:
    // Keys: '0'-'9', '+', '-', '*', '/', '=', 'C' (clear), '<' (back), '~' (change sign).
    void press(QChar key);
    void start(qint64 value);
    QString display() const { return display_; }
    // The value shown, or nothing after an error (division by zero, overflow).
    std::optional<qint64> value() const;

private:
    void apply();

    QString display_ = QStringLiteral("0");
    double accumulator_ = 0;
    QChar pending_;
    bool fresh_ = true; // the next digit starts a new number
    bool error_ = false;
};

// Dates typed as dd-mm-yyyy (four-digit years) with a calendar pop-up.
void makeDateEdit(QLineEdit* edit);
// Whole amounts with a calculator pop-up whose result replaces the edit's value.
void makeCalculatorEdit(QLineEdit* edit);
