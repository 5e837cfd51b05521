#pragma once

#include "Kormelansstuk.h"
#include "core/ui/MDIChild.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QMainWindow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class Prompter;
class TBalansDM;
class TKormelanDM;
class TMDIMainForm;
class TResRekDM;

// The company window: the particulars of the current company-year at the right, and at the
// left the overview of its steps and documents and the hierarchy of the year's companies.
// Created once at start-up; it cannot be closed.
class TCompanyForm : public TMDIChildForm {
    Q_OBJECT
public:
    // Item data of both trees.
    enum Roles { PartRole = Qt::UserRole + 1, DoneRole, IsStepRole, CompanyRole };

    TCompanyForm(TMDIMainForm& main, TKormelanDM& dm, TBalansDM& balans, TResRekDM& resRek);
    ~TCompanyForm() override;
    static TCompanyForm* instance();

    // The overview, title and enabled states from the current company row.
    void RebuildSteps();
    void MarkStepDone(int part, int year, bool done);
    int CurrentBoekjaar() const;
    // Posts the company row when it is being edited; errors are shown.
    void SaveCompanyMessage();
    // Asks, then removes the current company-year in one transaction; shows what failed.
    void DeleteFiscalYear();

    // Runs the step wizard registered under the class name on the current company-year;
    // true when it ended with OK. An unknown class answers that the part is still being made.
    bool RunStepWizard(const QString& wizardClass);

    // Previews and document reports of the current company (CompanyPreviews.cpp).
    void PreviewBalance(int year);
    void PreviewProfitLoss(int year);
    void PreviewDocumentPart(const QString& reportClass);

    // What a double-click on a node does (public so that it can be driven without a mouse).
    void overviewDoubleClicked(QTreeWidgetItem* item);
    void hierarchyExpanded(QTreeWidgetItem* item);
    void hierarchyDoubleClicked(QTreeWidgetItem* item);
    void MoederBekijken();
    void MoederVerwijderen();
    void addDirector();
    void deleteDirector();
    void openDistricts();

    Prompter& prompter() const;

    // Where the tool window sits, as kept in the settings: in this window or in the main
    // window's left dock (it never floats).
    enum DockStatuses { DockedHere = 0, NotDocked = 1, DockedInMain = 2 };
    int dockStatus() const;
    void setDockStatus(int status);
    const StepsTree& steps() const { return steps_; }

    QMainWindow* Inner;
    QDockWidget* Tool;
    QTabWidget* LeftPages;
    QTreeWidget* Overzicht;
    QTreeWidget* Hierarchie;
    QTabWidget* Pages;
    QWidget* AlgemeenPage;
    QWidget* Details1Page;
    QWidget* Details2Page;
    QWidget* Details3Page;
    QComboBox* RechtsvormCombo;
    QLabel* OmvangLabel;
    QComboBox* OmvangCombo;
    QCheckBox* DeponeertCheck;
    QGroupBox* KvkGroup;
    QComboBox* DistrictCombo;
    QPushButton* DistrictButton;
    QPushButton* DeelnemingenButton;
    QTableView* DirecteurGrid;
    QLineEdit* DirecteurEdit;
    QPushButton* ToevoegenButton;
    QPushButton* VerwijderenButton;
    QComboBox* MoederCombo;
    QPushButton* MoederBekijkenButton;
    QPushButton* MoederVerwijderenButton;
    QGroupBox* ConsolidatieGroup;
    QButtonGroup* Consolidatie;
    QGroupBox* BoekjaarGroup;
    QLabel* Banner;

protected:
    void SaveSettings(SettingsStore& store) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAlgemeen();
    QWidget* buildDetails1();
    QWidget* buildDetails2();
    QWidget* buildDetails3();
    QLineEdit* boundEdit(const QString& field);
    void drawSteps();
    void refreshHierarchy();
    void fillLookups();
    void showConsolidation();
    void setConsolidation(int id);
    void updateDeponeertEnabled();
    void updateSaveCommand();
    void saveCompanyYear(SettingsStore& store);
    bool isEmpty() const;

    TMDIMainForm& main_;
    TKormelanDM& dm_;
    TBalansDM& balans_;
    TResRekDM& resRek_;
    StepsTree steps_;
    QList<QWidget*> editOnly_; // enabled only when the company table holds rows
    static QPointer<TCompanyForm> instance_;
};
