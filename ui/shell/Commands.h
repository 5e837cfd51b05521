#pragma once

class TMDIMainForm;
class TKormelanDM;

// Connects the main window's commands to the windows and dialogs that carry them out.
void wireCommands(TMDIMainForm& main, TKormelanDM& kormelan);
