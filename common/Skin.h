#pragma once

#include <QString>

class QWidget;

// The common look every window applies when it is created: our style sheet (unless
// "Lumwave.ini" [VerInfo] SKIN is other than 1), and Latin input for edit boxes that do not ask
// for Hangul. A box meant for Korean text sets the property "hangul" to true.
class Skin
{
public:
    static bool enabled();
    // ownRules: the window's own style rules for widgets it names. Under the skin they join its
    // sheet (one sheet for the window's widgets to be matched against, not two); without it they
    // are the window's sheet.
    static void apply(QWidget* window, const QString& ownRules = QString());
    // Marks a box as one for Korean text.
    static void setHangulInput(QWidget* edit);
};
