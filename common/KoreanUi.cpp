#include "KoreanUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>

namespace {
class EnterPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
        if (!button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
        button->click();
        return true;
    }
};
} // namespace

bool KoreanUi::installTranslations(QApplication* app)
{
    // Beside the program first (an installed Windows desk), then where Qt keeps them.
    const QStringList folders = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(app);
        if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qt"), QStringLiteral("_"),
                             folder)) {
            app->installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

void KoreanUi::installEnterPressesButtons(QApplication* app)
{
    if (app->findChild<QObject*>(QStringLiteral("EnterPressesButtons"), Qt::FindDirectChildrenOnly)) return;
    auto* filter = new EnterPressesButtons(app);
    filter->setObjectName(QStringLiteral("EnterPressesButtons"));
    app->installEventFilter(filter);
}

void KoreanUi::installFont(QApplication* app)
{
    QFont font = app->font();
    font.setFamilies(fontFamilies());
    // Drawn by the face's own hinting, as Windows draws it. The light automatic hinting otherwise
    // chosen here analyses every face before its first letter (over a millisecond a face).
    font.setHintingPreference(QFont::PreferFullHinting);
    app->setFont(font);
}

void KoreanUi::install(QApplication* app)
{
    // Dates, numbers and the file types of Qt's own dialogs follow the program, not the desk's locale.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    installTranslations(app);
    installEnterPressesButtons(app);
    installFont(app);
}
