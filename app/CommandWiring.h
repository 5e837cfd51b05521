#pragma once

class MainWindow;
class MainDataModule;

// Connects the main window's commands to the windows and dialogs that carry them out.
void wireCommands(MainWindow& main, MainDataModule& kormelan);
