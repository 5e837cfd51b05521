// The pop-ups of the line edits: the pocket calculator's arithmetic and what the pop-ups put
// back into a bound edit.
#include "shell/PopupEdits.h"

#include <QLineEdit>
#include <QtTest>

class TestPopupEdits : public QObject {
    Q_OBJECT
private slots:
    void calculator_data();
    void calculator();
    void dateEditAcceptsOnlyFourDigitYears_data();
    void dateEditAcceptsOnlyFourDigitYears();
};

void TestPopupEdits::calculator_data() {
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    QTest::newRow("left to right, not by precedence") << qint64(0) << "1200+300*2=" << "3000";
    QTest::newRow("starts from the field's value") << qint64(5000) << "-750=" << "4250";
    QTest::newRow("digits replace the start value") << qint64(5000) << "12=" << "12";
    QTest::newRow("division rounds to whole euros") << qint64(0) << "10/4=" << "3";
    QTest::newRow("negative rounds away from zero") << qint64(0) << "0-10/4=" << "-3";
    QTest::newRow("second operator replaces the first") << qint64(0) << "8+*2=" << "16";
    QTest::newRow("change sign") << qint64(0) << "25~+5=" << "-20";
    QTest::newRow("back removes the last digit") << qint64(0) << "123<=" << "12";
    QTest::newRow("division by zero is an error") << qint64(0) << "7/0=" << "Fout";
    QTest::newRow("keys after an error do nothing") << qint64(0) << "7/0=5+1=" << "Fout";
    QTest::newRow("clear after an error starts over") << qint64(0) << "7/0=C5+1=" << "6";
    QTest::newRow("too large is an error") << qint64(0) << "999999999999999*999=" << "Fout";
}

void TestPopupEdits::calculator() {
    QFETCH(qint64, start);
    QFETCH(QString, keys);
    QFETCH(QString, display);
    PocketCalculator calc;
    calc.start(start);
    for (QChar key : keys)
        calc.press(key);
    QCOMPARE(calc.display(), display);
    QCOMPARE(calc.value().has_value(), display != QLatin1String("Fout"));
}

void TestPopupEdits::dateEditAcceptsOnlyFourDigitYears_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("full") << "31-12-2015" << true;
    QTest::newRow("short day and month") << "1-7-2015" << true;
    QTest::newRow("two-digit year") << "1-7-15" << false;
    QTest::newRow("five-digit year") << "1-7-20155" << false;
    QTest::newRow("letters") << "1-jul-2015" << false;
}

void TestPopupEdits::dateEditAcceptsOnlyFourDigitYears() {
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    QLineEdit edit;
    makeDateEdit(&edit);
    edit.setText(text);
    QCOMPARE(edit.hasAcceptableInput(), acceptable);
}

QTEST_MAIN(TestPopupEdits)
#include "tst_popupedits.moc"
