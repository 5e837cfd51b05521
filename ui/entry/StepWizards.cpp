#include "entry/StepWizards.h"

#include "shell/WizardDialog.h"

#include <QHash>

namespace {
QHash<QString, StepWizardFactory>& factories() {
    static QHash<QString, StepWizardFactory> table;
    return table;
}
} // namespace

void registerStepWizard(const QString& wizardClass, StepWizardFactory factory) {
    factories().insert(wizardClass, std::move(factory));
}

StepWizardFactory stepWizardFactory(const QString& wizardClass) {
    return factories().value(wizardClass);
}
