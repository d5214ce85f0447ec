#pragma once

#include <QStringList>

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
    // The faces the program writes in, the first one installed: each has Hangul and Latin letters,
    // so a text needs one face and no search for another that has its letters.
    static QStringList fontFamilies() { return {QStringLiteral("NanumGothic"), QStringLiteral("Malgun Gothic")}; }
    // The application's font in those faces, at the size the desk gives it.
    static void installFont(QApplication* app);
    // All of these, and Korean as the default locale, as the program starts.
    static void install(QApplication* app);
};
