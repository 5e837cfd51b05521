#include "entry/StepWizards.h"

#include "MainDataModule.h"
#include "entry/OtherDataWizard.h"
#include "entry/ValuationPrinciplesWizard.h"
#include "shell/WizardDialog.h"

#include <QHash>

namespace {

template <typename W> StepWizardFactory make() {
    return [](QWidget* parent) { return std::make_unique<W>(*MainDataModule::instance(), parent); };
}

// One line per step wizard, by the class name the document table gives it.
QHash<QString, StepWizardFactory> builtInWizards() {
    return {
        {QStringLiteral("TGrondslagWizard"), make<ValuationPrinciplesWizard>()},
        {QStringLiteral("TOvGegevensWizard"), make<OtherDataWizard>()},
    };
}

QHash<QString, StepWizardFactory>& factories() {
    static QHash<QString, StepWizardFactory> table = builtInWizards();
    return table;
}
} // namespace

void registerStepWizard(const QString& wizardClass, StepWizardFactory factory) {
    factories().insert(wizardClass, std::move(factory));
}

StepWizardFactory stepWizardFactory(const QString& wizardClass) {
    return factories().value(wizardClass);
}
