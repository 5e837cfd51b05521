#pragma once

// The wizards that enter the data of a step, registered by the class name the document table
// gives them: the table in StepWizards.cpp, and what a test registers in their place.

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class WizardDialog;

using StepWizardFactory = std::function<std::unique_ptr<WizardDialog>(QWidget* parent)>;

void registerStepWizard(const QString& wizardClass, StepWizardFactory factory);
// Empty when no wizard of that class exists (yet).
StepWizardFactory stepWizardFactory(const QString& wizardClass);
