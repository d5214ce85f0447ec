#pragma once

class QWidget;

// The common look every window applies when it is created: our style sheet (unless
// "Lumwave.ini" [VerInfo] SKIN is other than 1), and Latin input for edit boxes that do not ask
// for Hangul. A box meant for Korean text sets the property "hangul" to true.
class Skin
{
public:
    static bool enabled();
    static void apply(QWidget* window);
    // Marks a box as one for Korean text.
    static void setHangulInput(QWidget* edit);
};
