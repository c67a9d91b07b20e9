// The splash screen shown while a program starts: a small frameless window in
// the middle of the screen with the program's name and version, kept above the
// other windows and refreshed by a 250 ms timer until the program hides it.
#pragma once

class QWidget;

// Creates and shows the splash window unless it exists already.
void ShowSplashScreen();
// Hides the splash window when there is one; with a window, brings that
// window to the front and makes it the active window.
void HideSplashScreen(QWidget* window = nullptr);
bool IsSplashScreenShown();
