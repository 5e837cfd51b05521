#pragma once

// The wizards that enter the data of a step, by the class name the document table gives them.
// The wizards of the program stand in one table here (a static library would drop wizards that
// registered themselves); tests may register their own.

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class WizardDialog;

using StepWizardFactory = std::function<std::unique_ptr<WizardDialog>(QWidget* parent)>;

void registerStepWizard(const QString& wizardClass, StepWizardFactory factory);
// Empty when no wizard of that class exists (yet).
StepWizardFactory stepWizardFactory(const QString& wizardClass);
