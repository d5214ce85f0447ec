#pragma once

class QApplication;

// What every window of the program shares beyond its skin: Qt's own buttons and dialogs in
// Korean, and Enter pressing the button that has the focus.
class KoreanUi
{
public:
    // Loads Qt's Korean translations; false when they are not installed (the program then
    // shows Qt's built-in English texts and runs on).
    static bool installTranslations(QApplication* app);
    // Enter or Return on a focused push or tool button clicks it, in every window.
    static void installEnterPressesButtons(QApplication* app);
    // Both, and Korean as the default locale, as the program starts.
    static void install(QApplication* app);
};
