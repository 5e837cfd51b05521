#pragma once

class QApplication;

// The application's names, icon and the Dutch translations of the standard dialogs.
void setUpApplication(QApplication& app);

// Starts Kormelan on its database (created on first use), runs it until the main window is
// closed and ends it: the program's whole life after the application object exists. Returns
// the exit code.
int runKormelan(QApplication& app);
