/*
 * Tests the program's shared helpers: CP949 byte widths and truncation, date text checks, ini
 * files read in either encoding and rewritten in place, scripted dialog answers, Korean dialogs,
 * fonts and Enter keys, System.ini values and reloads, copies placed in a private runtime folder,
 * where ini and data files go depending on the program folder, and the texts and layout of the
 * file dialog. Each test works in its own temporary folder from TempProgramDir or QTemporaryDir.
 * Several tests change process-wide state (environment variables, application font, default
 * locale, copy place, program folder) and put it back through a scope guard or explicit reset, so
 * later tests start from the usual settings.
 */
#include "AppPaths.h"
#include "Cp949.h"
#include "DateText.h"
#include "FileListTexts.h"
#include "IniFile.h"
#include "KoreanUi.h"
#include "ScriptedDialogs.h"
#include "Skin.h"
#include "SystemSettings.h"
#include "TempProgramDir.h"
#include "VerifiedCopy.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>

// Each private slot is run by QTEST_MAIN as one test; a slot ending in _data supplies rows that
// its namesake without the suffix reads with QFETCH, once per row.
class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void cp949Width_data();
    void cp949Width();
    void truncateNeverSplitsACharacter_data();
    void truncateNeverSplitsACharacter();
    void validDateText_data();
    void validDateText();
    void weekdaySyllables();
    void iniKeepsOtherLinesAndIgnoresCase();
    void iniBadIntegerGivesDefault();
    void scriptedDialogsAnswerInOrder();
    void iniReadsEitherEncoding_data();
    void iniReadsEitherEncoding();
    void iniWritesTheCodePage();
    void qtDialogsSpeakKorean();
    void enterPressesTheFocusedButton();
    void textIsDrawnFromOneKoreanFace();
    void systemSettingsOutOfRangeGiveTheDefault_data();
    void systemSettingsOutOfRangeGiveTheDefault();
    void systemSettingsFollowTheFileAndReportAFailedRead();
    void leftoverVerifiedCopiesGoWhenOld();
    void runtimeFolderMustBePrivate_data();
    void runtimeFolderMustBePrivate();
    void foldersFollowTheProgramFolder_data();
    void foldersFollowTheProgramFolder();
    void fileDialogListsInTheProgramLocale();
    void fileDialogShowsItsColumnsAndButtonsWhole();
};

void TestCommon::cp949Width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    // A null QString is 0 bytes wide, the same as an empty one.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc123") << 6;
    QTest::newRow("one syllable") << QStringLiteral("양") << 2;
    // ASCII takes one byte per character and a Hangul syllable two: three syllables give 6, the
    // space and the A give 2 more, 8 in all.
    QTest::newRow("mixed") << QStringLiteral("홍길동 A") << 8;
}

void TestCommon::cp949Width()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Cp949::byteLength(text), bytes);
    // Encoding and then decoding must return the same text, so each row's text is one the code
    // page holds whole.
    QCOMPARE(Cp949::decode(Cp949::encode(text)), text);
}

void TestCommon::truncateNeverSplitsACharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("홍길동") << 6 << QStringLiteral("홍길동");
    // Width 5 holds 홍길 in 4 bytes; the third syllable would need bytes 5 and 6, so it is dropped
    // whole rather than cut to a single byte.
    QTest::newRow("odd width stops before a syllable") << QStringLiteral("홍길동") << 5 << QStringLiteral("홍길");
    // a takes 1 byte and 홍 would take 2 more, 3 in all, which is over 2, so only a is kept.
    QTest::newRow("ascii then syllable") << QStringLiteral("a홍") << 2 << QStringLiteral("a");
    QTest::newRow("ascii cut") << QStringLiteral("0123456789AB") << 10 << QStringLiteral("0123456789");
    // Zero width keeps nothing, and the result must equal an empty QString.
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
}

void TestCommon::truncateNeverSplitsACharacter()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(Cp949::truncate(text, width), expected);
}

void TestCommon::validDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // 2024 is a leap year, so February 29 is valid; the next row checks the same day in 2023,
    // which is not.
    QTest::newRow("plain") << QStringLiteral("2024-02-29") << true;
    // Blanks anywhere in the text are removed before the check, so this becomes 2024-02-29.
    QTest::newRow("blanks inside are removed") << QStringLiteral(" 2024-02- 29 ") << true;
    QTest::newRow("not a leap year") << QStringLiteral("2023-02-29") << false;
    // Without zero padding the text lacks the fixed YYYY-MM-DD shape and is rejected even though
    // the date exists.
    QTest::newRow("short") << QStringLiteral("2024-2-9") << false;
    // A blank edit mask leaves only the dashes once blanks are removed, so it counts as no date.
    QTest::newRow("empty mask") << QStringLiteral("    -  -  ") << false;
    QTest::newRow("month 13") << QStringLiteral("2024-13-01") << false;
}

void TestCommon::validDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(DateText::isValid(text), valid);
}

void TestCommon::weekdaySyllables()
{
    // 2024-01-07 was a Sunday.
    const QStringList expected = {"일", "월", "화", "수", "목", "금", "토"};
    // Seven days from a known Sunday give each weekday once, in the same order as the expected
    // syllables.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(DateText::weekdaySyllable(QDate(2024, 1, 7).addDays(i)), expected[i]);
}

void TestCommon::iniKeepsOtherLinesAndIgnoresCase()
{
    TempProgramDir dir;
    const QString path = dir.filePath("x.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("; note\n[VerInfo]\nVer=100\n\n[Other]\nA=1\n");
    f.close();
    IniFile ini(path);
    // Section and key names match whatever their case: verinfo and VER find [VerInfo] Ver.
    QCOMPARE(ini.readInteger("verinfo", "VER", 0), 100);
    QVERIFY(ini.writeInteger("VerInfo", "Ver", 110));
    // A key new to an existing section is added at that section's end, after Ver and before the
    // blank line that ends it.
    QVERIFY(ini.writeString("VerInfo", "SKIN", "0"));
    QVERIFY(ini.writeString("New", "k", "한글 값"));
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 0), 110);
    QCOMPARE(ini.readString("new", "K"), QStringLiteral("한글 값"));
    // readSection lists keys in file order, with the spelling each key is stored under.
    QCOMPARE(ini.readSection("VerInfo"), QStringList({"Ver", "SKIN"}));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The comment line and the order of lines survive a rewrite; only the changed value and the
    // added key differ.
    QVERIFY(text.startsWith("; note\n[VerInfo]\nVer=110\nSKIN=0\n"));
    // The other section comes through a rewrite of [VerInfo] unchanged.
    QVERIFY(text.contains("[Other]\nA=1\n"));
    f.close();

    // A key that holds the value already leaves the file as it is; another value is written.
    const auto inode = [&path] {
        // The inode number names the file itself, so an unchanged number shows the file was not
        // replaced by a new one; 0 stands for a failed stat and is ruled out below.
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    QVERIFY(before != 0);
    QVERIFY(ini.writeInteger("VerInfo", "Ver", 110));
    QCOMPARE(inode(), before);
    // The same value under a key spelled in another case is still written: the stored key takes
    // the spelling ver, as readSection then shows.
    QVERIFY(ini.writeInteger("verinfo", "ver", 110));
    QCOMPARE(ini.readSection("VerInfo"), QStringList({"ver", "SKIN"}));
    QVERIFY(ini.writeInteger("VerInfo", "ver", 111));
    // Lookup ignores case, so the value written under ver reads back under Ver.
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 0), 111);
}

void TestCommon::iniBadIntegerGivesDefault()
{
    TempProgramDir dir;
    IniFile ini(dir.filePath("y.ini"));
    // Reading from a missing file gives the default and creates no file, as fileExists then
    // confirms.
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 100), 100);
    QVERIFY(!ini.fileExists());
    QVERIFY(ini.writeString("VerInfo", "Ver", "abc"));
    // A value that does not parse as an integer gives the caller's default, here 100, rather than
    // 0.
    QCOMPARE(ini.readInteger("VerInfo", "Ver", 100), 100);
}

void TestCommon::scriptedDialogsAnswerInOrder()
{
    ScriptedDialogs dialogs;
    // Answers are queued and used in order: q1 takes the queued true, the input takes 홍길동, and q2
    // finds no answer for questions left and gets false.
    dialogs.answerQuestion(true);
    dialogs.answerInput("홍길동");
    QVERIFY(Dialogs::question(nullptr, "q1"));
    QVERIFY(!Dialogs::question(nullptr, "q2"));
    QString v = "default";
    QVERIFY(Dialogs::input(nullptr, "c", "p", &v));
    QCOMPARE(v, QStringLiteral("홍길동"));
    Dialogs::information(nullptr, "done");
    // Information messages are recorded instead of waiting for a click.
    QCOMPARE(dialogs.messages(), QStringList{"done"});
    // The one question shown with no scripted answer counts as unexpected; the information message
    // does not.
    QCOMPARE(dialogs.unexpected(), 1);
}

void TestCommon::iniReadsEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name"); // [Seller] Name, empty when nothing counts
    const QString name = QStringLiteral("엔트리로직스 판매점");
    const QByteArray body = "[Seller]\r\nName=";
    QTest::newRow("utf-8") << body + name.toUtf8() + "\r\n" << name;
    // The UTF-8 byte order mark is skipped, and a bare \n ends a line as \r\n does.
    QTest::newRow("utf-8 with mark") << "\xEF\xBB\xBF" + body + name.toUtf8() + "\n" << name;
    // The same name as CP949 bytes must read as the same text, so the reader tells the encodings
    // apart from the bytes alone.
    QTest::newRow("cp949") << body + Cp949::encode(name) + "\r\n" << name;
    QTest::newRow("ascii") << QByteArray("[Seller]\nName=Entry\n") << "Entry";
    // The explicit length of 18 keeps the bytes after the NUL, where a C string would stop: 9 for
    // the section line, 5 for Name=, 4 for the value; a value like this reads as empty.
    QTest::newRow("binary") << QByteArray("[Seller]\nName=\0\x01\x02\xff", 18) << "";
}

void TestCommon::iniReadsEitherEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    TempProgramDir dir;
    QFile f(dir.filePath("SaleInfo.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // A fresh IniFile for each read, so nothing cached from an earlier row can answer.
    QCOMPARE(IniFile(f.fileName()).readString("Seller", "Name"), name);
}

void TestCommon::iniWritesTheCodePage()
{
    TempProgramDir dir;
    IniFile ini(dir.filePath("Lumwave.ini"));
    QVERIFY(ini.writeString("id", "0", QStringLiteral("한글아이디")));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Text the code page can hold is written as CP949 bytes with \n line ends and no byte order
    // mark.
    QCOMPARE(f.readAll(), "[id]\n0=" + Cp949::encode(QStringLiteral("한글아이디")) + "\n");
    f.close();
    // A character the code page lacks is kept too.
    QVERIFY(ini.writeString("id", "1", QStringLiteral("😀")));
    // A character outside CP949 still reads back unchanged through a new IniFile.
    QCOMPARE(IniFile(ini.path()).readString("id", "1"), QStringLiteral("😀"));
    // Once the file holds such a character, the earlier Korean value still reads back the same.
    QCOMPARE(IniFile(ini.path()).readString("id", "0"), QStringLiteral("한글아이디"));
}

void TestCommon::qtDialogsSpeakKorean()
{
    // The test fails rather than skips when Qt's Korean translations are missing, since the button
    // texts below depend on them.
    QVERIFY2(KoreanUi::installTranslations(qApp), "Qt's Korean translations are not installed");
    QMessageBox box(QMessageBox::Question, "질문", "계속 할까요?", QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    QVERIFY2(yes.contains(QStringLiteral("예")), qPrintable(yes));
    QVERIFY2(no.contains(QStringLiteral("아니")), qPrintable(no));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY2(buttons.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("취소")),
             qPrintable(buttons.button(QDialogButtonBox::Cancel)->text()));
}

// Hangul, Latin letters and digits come from the first of the program's faces the desk has, in
// the window and under the skin alike: no second face is looked for and loaded for them.
void TestCommon::textIsDrawnFromOneKoreanFace()
{
    const QFont before = QApplication::font();
    // The application font is global; the guard puts it back when the test returns, after a failed
    // check or a skip as well.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QString installed;
    // The first of the program's families that this desk has is the one every glyph is expected to
    // come from.
    for (const QString& family : KoreanUi::fontFamilies()) {
        if (installed.isEmpty() && QFontDatabase::hasFamily(family)) installed = family;
    }
    if (installed.isEmpty()) QSKIP("none of the program's faces is installed here");
    const QString text = QStringLiteral("사 용 자 비밀번호 로그인 Entrylogix 2024-03-15 09:31");
    // Lays the text out in one line and collects the distinct family of each glyph run; more than
    // one family means some characters were drawn from another face.
    const auto facesOf = [&text](const QFont& font) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList faces;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (!faces.contains(run.rawFont().familyName())) faces << run.rawFont().familyName();
        }
        return faces;
    };
    // Without it, the desk's default face has no Hangul and another face is found for those letters.
    if (facesOf(before).size() < 2) QSKIP("the desk's default face has Hangul already");

    KoreanUi::installFont(qApp);
    // installFont sets the whole family list, not just one face, so the font's families match the
    // program's list.
    QCOMPARE(QApplication::font().families(), KoreanUi::fontFamilies());
    QCOMPARE(QFontInfo(QApplication::font()).family(), installed);
    QCOMPARE(facesOf(QApplication::font()), QStringList{installed});
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The bold variant must resolve to the same family, with no other face found for bold glyphs.
    QCOMPARE(facesOf(bold), QStringList{installed});

    QWidget window;
    auto* edit = new QLineEdit(&window);
    // Skin::apply sets a style sheet; ensurePolished applies it now, so the font checked is the
    // one the line edit would draw with.
    Skin::apply(&window);
    edit->ensurePolished();
    QCOMPARE(QFontInfo(edit->font()).family(), installed);
    QCOMPARE(facesOf(edit->font()), QStringList{installed});
}

void TestCommon::enterPressesTheFocusedButton()
{
    // After this, Return or keypad Enter on a focused button is expected to click it.
    KoreanUi::installEnterPressesButtons(qApp);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* push = new QPushButton("적용", &window);
    // With auto-default off, the push button is not made a default button by Qt.
    push->setAutoDefault(false);
    auto* tool = new QToolButton(&window);
    // StrongFocus lets the tool button take focus, so the key can be sent to it while it holds
    // focus.
    tool->setFocusPolicy(Qt::StrongFocus);
    tool->move(0, 40);
    window.show();
    // Focus and key events need the window shown and exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int pushed = 0, tooled = 0;
    QObject::connect(push, &QPushButton::clicked, [&] { ++pushed; });
    QObject::connect(tool, &QToolButton::clicked, [&] { ++tooled; });
    push->setFocus();
    QVERIFY(push->hasFocus());
    QTest::keyClick(push, Qt::Key_Return);
    tool->setFocus();
    QVERIFY(tool->hasFocus());
    // The keypad modifier makes this the keypad Enter key, which must work as Return does.
    QTest::keyClick(tool, Qt::Key_Enter, Qt::KeypadModifier);
    // Enter in a box is the box's own.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Each button was clicked once, and Return in the line edit clicked neither.
    QCOMPARE(pushed, 1);
    QCOMPARE(tooled, 1);
}

void TestCommon::systemSettingsOutOfRangeGiveTheDefault_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("seconds");
    // intValue takes the file's value only when it parses and lies within the given range, 0 to
    // 3600 here; in any other case it gives the built-in default, 10 for this key.
    QTest::newRow("set") << QByteArray("DoubleScanSeconds=4") << 4;
    // 0 is inside the range, so it is kept and not taken for a missing value.
    QTest::newRow("off") << QByteArray("DoubleScanSeconds=0") << 0;
    QTest::newRow("missing") << QByteArray("Unknown=1") << 10;
    QTest::newRow("not a number") << QByteArray("DoubleScanSeconds=abc") << 10;
    QTest::newRow("negative") << QByteArray("DoubleScanSeconds=-5") << 10;
    // A number beyond the range of int gives the default rather than a wrapped value.
    QTest::newRow("too large") << QByteArray("DoubleScanSeconds=99999999999") << 10;
}

void TestCommon::systemSettingsOutOfRangeGiveTheDefault()
{
    QFETCH(QByteArray, line);
    QFETCH(int, seconds);
    TempProgramDir dir;
    QFile f(dir.filePath("System.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[System]\n" + line + "\n");
    f.close();
    // The System.ini written in the temporary program folder is the one SystemSettings reads here.
    QCOMPARE(SystemSettings::intValue("DoubleScanSeconds", 0, 3600), seconds);
}

// The file is parsed once, yet an edit is seen at the next use, and a file that is there but
// cannot be read is an error, not the built-in values passed off as the file's.
void TestCommon::systemSettingsFollowTheFileAndReportAFailedRead()
{
    TempProgramDir dir;
    const QString path = dir.filePath("System.ini");
    const auto write = [&path](const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QString error;
    // With no System.ini at all, check passes and the built-in 10 applies.
    QVERIFY(SystemSettings::check(&error));
    QCOMPARE(SystemSettings::doubleScanSeconds(), 10);

    QVERIFY(write("[System]\nDoubleScanSeconds=4\nSntpServer= ntp.example \n"));
    QCOMPARE(SystemSettings::doubleScanSeconds(), 4);
    // Values are trimmed: the spaces around ntp.example are dropped.
    QCOMPARE(SystemSettings::sntpServer(), QStringLiteral("ntp.example"));
    QVERIFY(write("[System]\ndoublescanseconds=25\n"));
    // The key is found in lower case too.
    QCOMPARE(SystemSettings::doubleScanSeconds(), 25);
    // The same size again at once, likely within one tick of the file clock.
    QVERIFY(write("[System]\ndoublescanseconds=26\n"));
    // The test expects 26 even if size and modification time match the previous write.
    QCOMPARE(SystemSettings::doubleScanSeconds(), 26);
    // The rewrite dropped SntpServer, so it falls back to the default rather than keeping the
    // value read before.
    QCOMPARE(SystemSettings::sntpServer(), SystemSettings::defaultValue("SntpServer"));

    QVERIFY(QFile::remove(path));
    // A folder named System.ini is there but cannot be read as a file, which check must report.
    QVERIFY(QDir(dir.path()).mkdir("System.ini"));
    QVERIFY(!SystemSettings::check(&error));
    QVERIFY2(error.startsWith(QStringLiteral("설정 파일을 읽지 못했습니다.")), qPrintable(error));
    // The message names the file in native separators.
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));

    QVERIFY(QDir(dir.path()).rmdir("System.ini"));
    QVERIFY(write("[System]\nDoubleScanSeconds=3\n"));
    error.clear();
    // Once a readable file is back, check passes, leaves error empty, and the new value is read.
    QVERIFY(SystemSettings::check(&error));
    QVERIFY(error.isEmpty());
    QCOMPARE(SystemSettings::doubleScanSeconds(), 3);
}

void TestCommon::leftoverVerifiedCopiesGoWhenOld()
{
    // Where no memory file serves, copies go to the user's private runtime folder.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // Owner-only permissions, since a runtime folder open to others is refused, as
    // runtimeFolderMustBePrivate shows.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const VerifiedCopy::Place oldPlace = VerifiedCopy::place();
    VerifiedCopy::setPlace(VerifiedCopy::Place::RuntimeFolder);

    QTemporaryDir parent;
    VerifiedCopy copy;
    QFile source(parent.filePath(QStringLiteral("tool")));
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("#!/bin/sh\n") > 0);
    source.close();
    QVERIFY(copy.read(source.fileName()));
    const QString kept = copy.placeCopy(QStringLiteral("tool"), true);
    // The copy place and the variable are put back before the checks, so a QVERIFY below, which
    // returns from the test, cannot leave them changed.
    VerifiedCopy::setPlace(oldPlace);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QVERIFY2(kept.startsWith(runtime.path() + QLatin1Char('/')), qPrintable(kept));
    QVERIFY(QFile::exists(kept));
    // The placed copy stays on disk, giving removeStale a leftover to find.
    copy.keepCopy();
    // A hidden folder beside the copy, to show removeStale leaves it standing.
    QVERIFY(QDir(runtime.path()).mkdir(QStringLiteral(".desks")));

    // Young copies may still be starting a program; other folders are never touched.
    QCOMPARE(VerifiedCopy::removeStale(runtime.path(), 3600), 0);
    QVERIFY(QFile::exists(kept));
    QCOMPARE(VerifiedCopy::removeStale(runtime.path(), 0), 1);
    QVERIFY(!QFile::exists(kept));
    QVERIFY(QDir(runtime.filePath(QStringLiteral(".desks"))).exists());
    // The source in its own folder is left in place.
    QVERIFY(QFile::exists(source.fileName()));
}

// A runtime folder that others may enter, or that is a link, is no place for checked code.
void TestCommon::runtimeFolderMustBePrivate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("owner only") << "private" << true;
    QTest::newRow("open to the group") << "group" << false;
    QTest::newRow("a link to a private folder") << "link" << false;
}

void TestCommon::runtimeFolderMustBePrivate()
{
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString real = base.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(real));
    // Group read and execute are added only for the group row; the other rows stay owner-only.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    (kind == QLatin1String("group") ? QFile::ReadGroup | QFile::ExeGroup
                                                                    : QFileDevice::Permissions()));
    QString given = real;
    if (kind == QLatin1String("link")) {
        given = base.filePath(QStringLiteral("link"));
        // A link to the owner-only folder is refused even though the folder it points to would
        // pass.
        QVERIFY(QFile::link(real, given));
    }
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(given));
    QString error;
    const QString folder = VerifiedCopy::privateRuntimeFolder(&error);
    // Put back before the checks, so a failure cannot leave the variable pointing at the temporary
    // folder.
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    // A refused folder gives an empty path and an error text; an accepted one gives the path as
    // given and no error.
    QCOMPARE(folder, usable ? given : QString());
    QCOMPARE(error.isEmpty(), usable);
}

void TestCommon::foldersFollowTheProgramFolder_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("userFolders");
    QTest::newRow("writable program folder") << "writable" << false;
    // The marker file makes the folder count as installed even while it stays writable.
    QTest::newRow("installed by the package") << "installed" << true;
    QTest::newRow("program folder made read-only") << "read-only" << true;
}

// Ini files (System.ini among them) and the default data folder sit beside a writable program and
// in the user's folders otherwise; a System.ini in the other place is not read.
void TestCommon::foldersFollowTheProgramFolder()
{
    QFETCH(QString, layout);
    QFETCH(bool, userFolders);
    TempProgramDir dir;
    QTemporaryDir dataHome;
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    // Whether the variable was set is kept apart from its value, so the guard can unset it rather
    // than set it to empty.
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        // Gives back the owner write permission that the read-only row takes away.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        hadDataHome ? qputenv("XDG_DATA_HOME", oldDataHome) : qunsetenv("XDG_DATA_HOME");
    });
    const QString userConfig = dir.configHome() + QStringLiteral("/entrylogix");
    const QString userData = dataHome.path() + QStringLiteral("/entrylogix");
    QVERIFY(QDir().mkpath(userConfig));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Two System.ini files with different values show which is read: 4 beside the program, 7 in
    // the user's config folder.
    QVERIFY(write(dir.filePath("System.ini"), "[System]\nDoubleScanSeconds=4\n"));
    QVERIFY(write(userConfig + QStringLiteral("/System.ini"), "[System]\nDoubleScanSeconds=7\n"));
    if (layout == QLatin1String("installed")) QVERIFY(write(dir.filePath(AppPaths::installedMarker()), "\n"));
    if (layout == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // The bits decide, so this holds for root too, whom they would not stop.
        QVERIFY(!(QFileInfo(dir.path()).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
    }
    AppPaths::setProgramDir(dir.path());

    QCOMPARE(AppPaths::programDirWritable(), !userFolders);
    QCOMPARE(AppPaths::configFile("Lumwave.ini"),
             (userFolders ? userConfig : dir.path()) + QStringLiteral("/Lumwave.ini"));
    QCOMPARE(AppPaths::dataFile("Data"), (userFolders ? userData : dir.path()) + QStringLiteral("/Data"));
    // The data folder exists as a folder in every layout.
    QCOMPARE(QFileInfo(AppPaths::dataDir()).isDir(), true);
    QCOMPARE(SystemSettings::intValue("DoubleScanSeconds", 0, 3600), userFolders ? 7 : 4);
    // Program files resolve beside the program whatever the layout.
    QCOMPARE(AppPaths::programFile("pic/splash.jpg"), dir.filePath("pic/splash.jpg"));
}

// The desk's system locale here is C: Qt alone would list "Folder" and an English date.
void TestCommon::fileDialogListsInTheProgramLocale()
{
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // install changes the default locale, which the guard puts back.
    KoreanUi::install(qApp);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("백업"));
    QFile file(dir.filePath("240315_0931.zip"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("자료 복구"), dir.path(), QStringLiteral("*.ZIP (*.zip *.ZIP)"));
    FileListTexts::attach(&dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    // The file system model fills in rows after the dialog is shown, so QTRY polls until both the
    // folder and the zip are listed.
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
    for (int row = 0; row < 2; ++row) {
        const auto text = [&](int column) { return model->index(row, column, view->rootIndex()).data().toString(); };
        const QFileInfo info(QDir(dir.path()).filePath(text(0)));
        // Column 3 holds the date and column 2 the type; the date must match the Korean short
        // format, with its morning or afternoon marker.
        const QString date = text(3);
        QCOMPARE(date, QLocale(QLocale::Korean).toString(info.lastModified(), QLocale::ShortFormat));
        QVERIFY2(date.contains(QStringLiteral("오전")) || date.contains(QStringLiteral("오후")), qPrintable(date));
        if (info.isDir())
            QCOMPARE(text(2), QStringLiteral("폴더"));
        else
            QVERIFY2(!text(2).contains(QStringLiteral("File")), qPrintable(text(2)));
    }
}

// Under the skin, as the program's windows open it: the size, type and date columns are as wide as
// their Korean texts, sizes read without "KiB", and every tool button shows its icon.
void TestCommon::fileDialogShowsItsColumnsAndButtonsWhole()
{
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    KoreanUi::install(qApp);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("백업"));
    QFile file(dir.filePath("240315_0931.zip"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    file.close();
    // Sizes step by 1024 with one decimal: 1536 is 1.5 KB, anything under 1024 is counted in 바이트,
    // and 3 MB plus 200 KB is 3350528 bytes, about 3.195, shown as 3.2 MB.
    QCOMPARE(FileListTexts::sizeText(1536), QStringLiteral("1.5 KB"));
    QCOMPARE(FileListTexts::sizeText(512), QStringLiteral("512 바이트"));
    QCOMPARE(FileListTexts::sizeText(3 * 1024 * 1024 + 200 * 1024), QStringLiteral("3.2 MB"));

    // A desk with a larger font than the dialog's built-in column widths expect.
    QWidget owner;
    Skin::apply(&owner);
    QVERIFY(!owner.styleSheet().isEmpty());
    // Adding a larger tree font makes the dialog's built-in column widths too narrow unless they
    // are widened.
    owner.setStyleSheet(owner.styleSheet() + QStringLiteral("QFileDialog QTreeView { font-size: 13pt; }"));
    QFileDialog dialog(&owner, QStringLiteral("자료 복구"), dir.path(), QStringLiteral("*.ZIP (*.zip *.ZIP)"));
    // Qt's own dialog, so its tree view and tool buttons can be found by object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FileListTexts::attach(&dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(900, 420);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>("treeView");
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
    // The view leaves this much on each side of a cell's text before it cuts it.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // True when the size, type and date of each row fit their column with the margin on both
    // sides; QTRY_VERIFY polls it while the widths settle.
    const auto fits = [&] {
        for (int row = 0; row < 2; ++row)
            for (const int column : {1, 2, 3}) {
                const QString text = model->index(row, column, view->rootIndex()).data().toString();
                if (view->fontMetrics().horizontalAdvance(text) + 2 * margin > view->header()->sectionSize(column))
                    return false;
            }
        return true;
    };
    QTRY_VERIFY(fits());
    for (int row = 0; row < 2; ++row) {
        const QString size = model->index(row, 1, view->rootIndex()).data().toString();
        QVERIFY2(!size.contains("KiB") && !size.contains("bytes"), qPrintable(size));
        // The folder row has no size, so only a non-empty size text is compared.
        if (!size.isEmpty()) QCOMPARE(size, QStringLiteral("1.5 KB"));
    }
    // The name column must still have room once the other columns widen.
    QVERIFY(view->header()->sectionSize(0) > 100);

    // An icon squeezed out by the skin's padding draws nothing: the button looks the same without it.
    int buttons = 0;
    for (const char* name :
         {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton", "detailModeButton"}) {
        auto* button = dialog.findChild<QToolButton*>(name);
        QVERIFY2(button, name);
        ++buttons;
        const QIcon icon = button->icon();
        QVERIFY(!icon.isNull());
        // Grabs the button with and without its icon, then gives the icon back before counting.
        const QImage with = button->grab().toImage();
        button->setIcon(QIcon());
        const QImage without = button->grab().toImage();
        button->setIcon(icon);
        int drawn = 0; // pixels the icon changes
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                drawn += with.pixel(x, y) != without.pixel(x, y);
        // At least 30 changed pixels counts as the icon being drawn; an icon squeezed out changes
        // none.
        QVERIFY2(drawn >= 30, qPrintable(QStringLiteral("%1: %2 pixels").arg(name).arg(drawn)));
    }
    // All six named tool buttons were found and checked.
    QCOMPARE(buttons, 6);
}

// Creates the application object and runs every test slot in declaration order.
QTEST_MAIN(TestCommon)
#include "TestCommon.moc"
