#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QVBoxLayout;

// Picks the document parts of a print run. Each item holds its part index; the status line
// warns when the offered parts do not make a complete filing.
class TAfdrukSamenvattingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAfdrukSamenvattingDlg(QWidget* parent = nullptr);

    void addPart(int part, bool checked);
    int checkedCount() const;
    bool isChecked(int part) const;
    // The checked parts in list order.
    QList<int> checkedParts() const;
    // Shows the incompleteness warning, or hides it and gives the list its room.
    void showCompleteness(bool complete);

    QListWidget* List() const { return list_; }
    QLabel* StatusLabel() const { return status_; }

protected:
    TAfdrukSamenvattingDlg(QWidget* parent, const QString& caption, const QString& choose, int clientHeight);
    // Where a variant puts its texts above the list.
    QVBoxLayout* header() const { return header_; }

private:
    QVBoxLayout* header_;
    QListWidget* list_;
    QLabel* status_;
    int listHeight_;
};

// The same choice for an export to PDF, with the texts about PDF writers above the list.
class TAfdrukPDFSamenvattingDlg : public TAfdrukSamenvattingDlg {
    Q_OBJECT
public:
    TAfdrukPDFSamenvattingDlg(const QString& webAddress, QWidget* parent = nullptr);
};
