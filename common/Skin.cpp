/*
 * Gives a window the shared style sheet when the skin is on, and steers its line and spin boxes
 * toward Latin input unless they are marked for Hangul. The sheet's font list comes from
 * KoreanUi::fontFamilies, so the sheet and the application font name the same faces, with
 * sans-serif as the last fallback. The skin switch is read from Lumwave.ini again at each apply
 * call.
 */
#include "Skin.h"

#include "KoreanUi.h"
#include "LumwaveIni.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {
QString styleSheet()
{
    QString families;
    for (const QString& family : KoreanUi::fontFamilies())
        families += QLatin1Char('"') + family + QStringLiteral("\", ");
    return QStringLiteral("QWidget { font-family: %1sans-serif; font-size: 10pt; }").arg(families) + QStringLiteral(R"(
QMainWindow, QDialog { background: #eef2f7; }
QPushButton, QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dfe6ef);
    border: 1px solid #8da2bd; border-radius: 5px; padding: 4px 10px; color: #1d2b3a; }
QFileDialog QToolButton, QPrintPreviewDialog QToolButton { padding: 1px; border-radius: 3px; }
QPushButton:hover, QToolButton:hover { background: #e3edf9; border-color: #4d7bb3; }
QPushButton:pressed, QToolButton:pressed { background: #c9d9ee; }
QPushButton:disabled, QToolButton:disabled { color: #9aa5b1; border-color: #c3ccd6; }
QLineEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: #ffffff; border: 1px solid #9fb0c4; border-radius: 3px; padding: 2px 4px; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: #3a6ea5; }
QLineEdit:read-only { background: #f3f5f8; }
QTableView { background: #ffffff; alternate-background-color: #f5f8fc; gridline-color: #d5dde7;
    selection-background-color: #3a6ea5; selection-color: #ffffff; }
QHeaderView::section { background: #dbe4ef; border: 0; border-right: 1px solid #b8c6d6;
    border-bottom: 1px solid #b8c6d6; padding: 3px 6px; }
QStatusBar { background: #dbe4ef; }
QGroupBox { border: 1px solid #a9b8ca; border-radius: 5px; margin-top: 10px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QProgressBar { border: 1px solid #8da2bd; border-radius: 3px; text-align: center; background: #ffffff; }
QProgressBar::chunk { background: #4d7bb3; }
)");
}
} // namespace

bool Skin::enabled()
{
    return LumwaveIni().skinEnabled();
}

void Skin::apply(QWidget* window, const QString& ownRules)
{
    // With the skin off and no own rules, the window's existing sheet is left untouched.
    if (enabled())
        window->setStyleSheet(styleSheet() + ownRules);
    else if (!ownRules.isEmpty())
        window->setStyleSheet(ownRules);
    // The Latin hint is added to the widget's hints rather than replacing them, and a widget whose
    // "hangul" property is true is skipped.
    const auto latin = [](QWidget* w) {
        if (w->property("hangul").toBool())
            return;
        w->setInputMethodHints(w->inputMethodHints() | Qt::ImhPreferLatin);
    };
    // Only boxes that exist now are covered; children created after apply get no hint.
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        latin(e);
    for (QAbstractSpinBox* s : window->findChildren<QAbstractSpinBox*>())
        latin(s);
}

void Skin::setHangulInput(QWidget* edit)
{
    edit->setProperty("hangul", true);
    // Both Latin hints are cleared, so a box that apply already touched takes Hangul; the property
    // stops a later apply from adding the hint back.
    edit->setInputMethodHints(edit->inputMethodHints() & ~Qt::InputMethodHints(Qt::ImhPreferLatin | Qt::ImhLatinOnly));
}
