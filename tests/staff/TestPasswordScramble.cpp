/*
 * Tests PasswordScramble's byte rotation and keyed scramble, the settings that supply its key and
 * the initial password, and StaffPassword's check of hashes made elsewhere. rotate and scramble
 * are checked on fixed tables and on round trips; encode, key and initialPassword read the
 * settings file in a TempProgramDir, so those tests write that file to change them. It runs as its
 * own GUI-less test program.
 */
#include "IniFile.h"
#include "PasswordScramble.h"
#include "StaffPassword.h"
#include "SystemSettings.h"
#include "TempProgramDir.h"

#include <QTest>

using Dir = PasswordScramble::Direction;

class TestPasswordScramble : public QObject
{
    Q_OBJECT
private slots:
    void rotate_data();
    void rotate();
    void encodes_data();
    void encodes();
    void decodingGivesTextBack_data();
    void decodingGivesTextBack();
    void storedFormUsesKeySetting();
    void initialPasswordSetting();
    void hashesOfPbkdf2StillMatch_data();
    void hashesOfPbkdf2StillMatch();
};

// A positive n turns right and a negative one left, both taken mod 8: 0x61 is 01100001, and
// turning right 3 moves its low bits 001 to the top, giving 00101100, 0x2C.
void TestPasswordScramble::rotate_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("right 3") << 0x61 << 3 << 0x2C;
    QTest::newRow("left 3") << 0x61 << -3 << 0x0B;
    QTest::newRow("by 0") << 0x61 << 0 << 0x61;
    QTest::newRow("by 8 is a full turn") << 0x61 << 8 << 0x61;
    QTest::newRow("right 11 is right 3") << 0x61 << 11 << 0x2C;
    QTest::newRow("left 11 is left 3") << 0x61 << -11 << 0x0B;
    QTest::newRow("low bit wraps to the top") << 0x01 << 1 << 0x80;
    QTest::newRow("top bit wraps to the bottom") << 0x80 << -1 << 0x01;
    // Right 7 equals left 1: 0xB0, 10110000, becomes 01100001, 0x61.
    QTest::newRow("right 7") << 0xB0 << 7 << 0x61;
    QTest::newRow("left 7") << 0x61 << -7 << 0xB0;
}

void TestPasswordScramble::rotate()
{
    QFETCH(int, byte);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(int(PasswordScramble::rotate(quint8(byte), n)), expected);
}

// Each row is also decoded in encodes(), so it tests both directions. Tracing the first row: 0x61
// turned right 2 gives 0x58, and 0x62 turned left 2 gives 0x89.
void TestPasswordScramble::encodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("encoded");
    // Key "A": S = 65, n = 130, turns of 2 bits.
    QTest::newRow("odd right, even left") << QByteArray("ab") << QByteArray("A") << QByteArray("\x58\x89");
    // An empty key turns each byte by its position: 1 right, 2 left.
    QTest::newRow("empty key") << QByteArray("ab") << QByteArray() << QByteArray("\xB0\x89");
    // Key "AB": S = 131, n = 196 (4) and 197 (5); the third byte uses the first key byte again.
    QTest::newRow("key wraps around") << QByteArray("abc") << QByteArray("AB") << QByteArray("\x16\x4C\x36");
    // Key "@": n = 128, a multiple of 8, so nothing moves.
    QTest::newRow("full turns leave text alone") << QByteArray("Pass") << QByteArray("@") << QByteArray("Pass");
    // The CP949 bytes of "가" are B0 A1: high bytes rotate like any other.
    QTest::newRow("hangul bytes") << QByteArray("\xB0\xA1") << QByteArray("A") << QByteArray("\x2C\x86");
    // An empty text gives an empty result whatever the key.
    QTest::newRow("empty text") << QByteArray() << QByteArray("Lw7Ex2Qk") << QByteArray();
}

void TestPasswordScramble::encodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, encoded);
    QCOMPARE(PasswordScramble::scramble(text, key, Dir::Encode), encoded);
    QCOMPARE(PasswordScramble::scramble(encoded, key, Dir::Decode), text);
}

// Round trips on inputs too large to list by hand: every byte value 0 to 255, an empty key, and
// key bytes of 0x80 and above.
void TestPasswordScramble::decodingGivesTextBack_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("longer than the key") << QByteArray("password1234567890ab") << QByteArray("Lw7Ex2Qk");
    QTest::newRow("every byte value") << everyByte << QByteArray("Lw7Ex2Qk");
    QTest::newRow("every byte, empty key") << everyByte << QByteArray();
    QTest::newRow("high key bytes") << QByteArray("1234") << QByteArray("\xFF\xFE\x80\x81\x90\xA0\xB0\xC0");
}

void TestPasswordScramble::decodingGivesTextBack()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    const QByteArray encoded = PasswordScramble::scramble(text, key, Dir::Encode);
    QCOMPARE(encoded.size(), text.size());
    // The encoded form must differ, so no key here may turn every byte by whole turns, as @ does
    // in encodes_data.
    QVERIFY(encoded != text);
    QCOMPARE(PasswordScramble::scramble(encoded, key, Dir::Decode), text);
}

// Without a settings file the key is the 8-byte default; after ScrambleKey is set to A, encode
// gives the same bytes as the key-A row of encodes_data, 58 89 for ab.
void TestPasswordScramble::storedFormUsesKeySetting()
{
    TempProgramDir dir;
    const QByteArray defaultKey = SystemSettings::defaultValue(QStringLiteral("ScrambleKey")).toLatin1();
    QCOMPARE(defaultKey.size(), 8);
    QCOMPARE(PasswordScramble::key(), defaultKey);
    QCOMPARE(PasswordScramble::encode(QStringLiteral("1234")),
             PasswordScramble::scramble("1234", defaultKey, Dir::Encode));

    QVERIFY(IniFile(dir.filePath(SystemSettings::fileName()))
                .writeString(QStringLiteral("System"), QStringLiteral("ScrambleKey"), QStringLiteral("A")));
    QCOMPARE(PasswordScramble::encode(QStringLiteral("ab")), QByteArray("\x58\x89"));
    // A Hangul password is scrambled in its CP949 form.
    QCOMPARE(PasswordScramble::encode(QStringLiteral("가")), QByteArray("\x2C\x86"));
}

// Without a setting the initial password is four digits; a written setting replaces it as text, so
// the leading zero of 0815 survives.
void TestPasswordScramble::initialPasswordSetting()
{
    TempProgramDir dir;
    const QString initial = PasswordScramble::initialPassword();
    QCOMPARE(initial.size(), 4);
    for (QChar c : initial)
        QVERIFY(c.isDigit());

    QVERIFY(IniFile(dir.filePath(SystemSettings::fileName()))
                .writeString(QStringLiteral("System"), QStringLiteral("InitialPassword"), QStringLiteral("0815")));
    QCOMPARE(PasswordScramble::initialPassword(), QStringLiteral("0815"));
}

// Hashes as the account table holds them, made by another PBKDF2-HMAC-SHA-256 (Python's hashlib):
// the program's own derivation must keep logging every one of them in.
void TestPasswordScramble::hashesOfPbkdf2StillMatch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("as stored, 100000 rounds")
        << QStringLiteral("pbkdf2-sha256$100000$MDEyMzQ1Njc4OWFiY2RlZg==$Y65F0S28u7G6wJePuY/16CZuBPw9WwAMAZ1WJ556FG8=")
        << QStringLiteral("1234");
    QTest::newRow("Korean password")
        << QStringLiteral("pbkdf2-sha256$100000$AAECAwQFBgcICQoLDA0ODw==$A3sNhcxfMxbSsXo1nTaDUBYLOM7aSGjTVihFROBa4Xc=")
        << QStringLiteral("홍길동2024");
    QTest::newRow("one round, short salt")
        << QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")
        << QStringLiteral("passwd");
    QTest::newRow("two rounds") << QStringLiteral(
                                       "pbkdf2-sha256$2$TmFDbA==$eJeIX3C85j0Y4EOtEcOktxoya1DF4YPXQNiST1w+rUY=")
                                << QStringLiteral("Password");
    QTest::newRow("4096 rounds")
        << QStringLiteral("pbkdf2-sha256$4096$/////////////////////w==$IlZbczbsppOVUiSjesyxBQsw4GzzTaUhdRMOKxDHDmU=")
        << QStringLiteral("a");
}

// Each stored hash must pass isHash, match its password, and refuse that password with an x
// appended.
void TestPasswordScramble::hashesOfPbkdf2StillMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(StaffPassword::isHash(stored));
    QVERIFY(StaffPassword::matches(stored, password));
    QVERIFY(!StaffPassword::matches(stored, password + QLatin1Char('x')));
}

// Builds a main without a GUI application, for this class alone.
QTEST_GUILESS_MAIN(TestPasswordScramble)
#include "TestPasswordScramble.moc"
