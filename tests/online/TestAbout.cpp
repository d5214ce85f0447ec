/*
 * Tests the about window and its link label against a temporary program folder and fixed system
 * facts. init installs a fresh folder and a SystemInfo that the tests change in place before
 * showing the window. cleanup clears both, and thisComputer drops the fixed facts so it reads the
 * real machine. Seller details come from [SalesInfo] in SaleInfo.ini, with built-in values as the
 * fallback. Link clicks are captured by a RecordingShell instead of opening anything.
 */
#include "AppPaths.h"
#include "IniFile.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "SystemInfo.h"
#include "TFrmAbout.h"
#include "TempProgramDir.h"
#include "TmUrlLabel.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>

namespace {

// The seller details the window shows when SaleInfo.ini gives none.
const QString kHome = QStringLiteral("http://www.entrylogix.co.kr");
const QString kEmail = QStringLiteral("help@entrylogix.co.kr");
const QString kName = QStringLiteral("엔트리로직스");
const QString kTel = QStringLiteral("02-000-0000");

QString textOf(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QLatin1String(name));
    // A missing label yields "<no name>", so the comparison fails and names the label instead of
    // dereferencing null.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

void hover(QWidget* w, bool in)
{
    if (in) {
        // Local, scene and global positions are all (1,1). The event is sent directly, so the
        // hover state changes without moving the real mouse.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void seller_data();
    void seller();
    void systemFacts_data();
    void systemFacts();
    void homeLinkOpensTrimmedAddress_data();
    void homeLinkOpensTrimmedAddress();
    void pictureClickCloses();
    void urlLabel_data();
    void urlLabel();
    void urlLabelColours();
    void thisComputer();

private:
    std::unique_ptr<TempProgramDir> m_dir;
    SystemInfo m_facts;
};

void TestAbout::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(m_dir->isValid());
    m_facts = SystemInfo();
    m_facts.osName = QStringLiteral("Windows NT");
    m_facts.version = QStringLiteral("5.1 (2600.Service Pack 2)");
    m_facts.owner = QStringLiteral("김사장");
    m_facts.organisation = QStringLiteral("한빛 독서실");
    // Just under 2 GB in KB; systemFacts overrides it for each row.
    m_facts.totalMemoryKb = 2 * 1024 * 1024 - 1;
    SystemInfo::setFixed(&m_facts);
}

void TestAbout::cleanup()
{
    SystemInfo::setFixed(nullptr);
    m_dir.reset();
}

void TestAbout::seller_data()
{
    // Each string is "key=value" and is split at the first '=' when written. An empty list writes
    // no file.
    QTest::addColumn<QStringList>("ini");   // key=value lines of [SalesInfo]; empty: no file
    QTest::addColumn<QStringList>("shown"); // home, e-mail, name, telephone

    QTest::newRow("no file: built-in") << QStringList() << QStringList{kHome, kEmail, kName, kTel};
    QTest::newRow("only the name") << QStringList{"Name=동네컴퓨터"}
                                   << QStringList{kHome, kEmail, QStringLiteral("동네컴퓨터"), kTel};
    QTest::newRow("all four") << QStringList{"Home=http://shop.example", "Email=shop@example.com", "Name=가게",
                                             "Tel=031-123-4567"}
                              << QStringList{"http://shop.example", "shop@example.com", "가게", "031-123-4567"};
    // "Tel=" writes an empty value, and the window shows it empty instead of the default. The
    // absent Home and Name keys still fall back to the built-in values.
    QTest::newRow("a key present but empty stays empty")
        << QStringList{"Tel=", "Email=x@y.kr"} << QStringList{kHome, "x@y.kr", kName, ""};
    // No SaleInfo.ini here; for this tag seller() writes SellerName into [System] of System.ini,
    // and that name replaces the built-in one.
    QTest::newRow("built-in defaults moved by the administrator")
        << QStringList() << QStringList{kHome, kEmail, QStringLiteral("관리자 지정"), kTel};
}

void TestAbout::seller()
{
    QFETCH(QStringList, ini);
    QFETCH(QStringList, shown);

    // The row is picked by its data tag because its ini column is empty, like the "no file" row.
    if (QString(QTest::currentDataTag()).startsWith(QLatin1String("built-in defaults moved")))
        IniFile(AppPaths::programFile(QStringLiteral("System.ini")))
            .writeString(QStringLiteral("System"), QStringLiteral("SellerName"), QStringLiteral("관리자 지정"));
    if (!ini.isEmpty()) {
        IniFile file(AppPaths::programFile(QStringLiteral("SaleInfo.ini")));
        for (const QString& line : ini)
            QVERIFY(file.writeString(QStringLiteral("SalesInfo"), line.section('=', 0, 0), line.section('=', 1)));
    }

    TFrmAbout about;
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("프로그램 정보"));
    auto* home = about.findChild<TmUrlLabel*>(QStringLiteral("lblHome"));
    auto* email = about.findChild<TmUrlLabel*>(QStringLiteral("lblEmail"));
    QVERIFY(home && email);
    QCOMPARE(home->text(), shown[0]);
    QCOMPARE(home->url(), shown[0]);
    QCOMPARE(email->text(), shown[1]);
    // The e-mail label's URL carries the "Mailto:" prefix while its caption shows the bare
    // address.
    QCOMPARE(email->url(), QStringLiteral("Mailto:") + shown[1]);
    QCOMPARE(textOf(&about, "dspSeller"), shown[2]);
    QCOMPARE(textOf(&about, "dspTel"), shown[3]);
}

void TestAbout::systemFacts_data()
{
    QTest::addColumn<qint64>("memoryKb");
    QTest::addColumn<QString>("memory");

    // Memory is shown in whole MB with thousands separators. 2097151 KB is 2047.999 MB and shows
    // as 2,047, so the division truncates.
    QTest::newRow("2 GB minus 1 KB") << qint64(2 * 1024 * 1024 - 1) << "2,047 MB";
    QTest::newRow("exactly 2 GB") << qint64(2 * 1024 * 1024) << "2,048 MB";
    QTest::newRow("under a thousand MB") << qint64(512 * 1024) << "512 MB";
    QTest::newRow("a terabyte") << qint64(1024) * 1024 * 1024 << "1,048,576 MB";
    // 1023 KB is 0 MB, and the expected text has no digit at all before " MB".
    QTest::newRow("less than 1 MB shows no digits") << qint64(1023) << " MB";
}

void TestAbout::systemFacts()
{
    QFETCH(qint64, memoryKb);
    QFETCH(QString, memory);
    m_facts.totalMemoryKb = memoryKb;

    TFrmAbout about;
    about.show();
    // The OS name and the version are joined with no space.
    QCOMPARE(textOf(&about, "dspOs"), QStringLiteral("Windows NT5.1 (2600.Service Pack 2)"));
    QCOMPARE(textOf(&about, "dspUser"), QStringLiteral("김사장"));
    QCOMPARE(textOf(&about, "dspCompany"), QStringLiteral("한빛 독서실"));
    QCOMPARE(textOf(&about, "dspMemory"), memory);

    // Read again when the window comes back.
    about.hide();
    // Changing the facts while the window is hidden and then showing it again checks that the
    // labels are refilled on each show, not only at construction.
    m_facts.owner = QStringLiteral("다른 사람");
    about.show();
    QCOMPARE(textOf(&about, "dspUser"), QStringLiteral("다른 사람"));
}

void TestAbout::homeLinkOpensTrimmedAddress_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("opened");
    // The address is trimmed before it is opened; empty or blank addresses open nothing.
    QTest::newRow("blanks around") << "  http://shop.example/  " << QStringList{"http://shop.example/"};
    QTest::newRow("empty opens nothing") << "" << QStringList();
    QTest::newRow("blanks only open nothing") << "   " << QStringList();
}

void TestAbout::homeLinkOpensTrimmedAddress()
{
    QFETCH(QString, home);
    QFETCH(QStringList, opened);
    IniFile(AppPaths::programFile(QStringLiteral("SaleInfo.ini")))
        .writeString(QStringLiteral("SalesInfo"), QStringLiteral("Home"), home);
    RecordingShell shell;

    TFrmAbout about;
    about.show();
    auto* link = about.findChild<TmUrlLabel*>(QStringLiteral("lblHome"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(shell.opened, opened);

    // The e-mail link opens even when the home link opened nothing, and neither click closes the
    // window.
    QTest::mouseClick(about.findChild<TmUrlLabel*>(QStringLiteral("lblEmail")), Qt::LeftButton);
    QCOMPARE(shell.opened.last(), QStringLiteral("Mailto:") + kEmail);
    QVERIFY(about.isVisible());
}

void TestAbout::pictureClickCloses()
{
    ScriptedDialogs dialogs;
    TFrmAbout about;
    about.show();
    QWidget* picture = about.findChild<QWidget*>(QStringLiteral("Image1"));
    QVERIFY(picture);
    // Clicking the picture at (5,5) hides the window and ends it with Accepted.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void TestAbout::urlLabel_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("opened");

    // A set URL wins and is trimmed. A blank URL falls back to the trimmed caption, and when both
    // are blank nothing opens.
    QTest::newRow("URL, trimmed") << "우리 가게"
                                  << " http://a.example " << QStringList{"http://a.example"};
    QTest::newRow("blank URL: the caption") << "  http://b.example  "
                                            << "  " << QStringList{"http://b.example"};
    QTest::newRow("both blank: nothing") << " "
                                         << "" << QStringList();
}

void TestAbout::urlLabel()
{
    QFETCH(QString, caption);
    QFETCH(QString, url);
    QFETCH(QStringList, opened);
    RecordingShell shell;

    TmUrlLabel label;
    label.setText(caption);
    label.setUrl(url);
    QCOMPARE(label.text(), caption);
    label.resize(200, 20);
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(shell.opened, opened);
    // A right click opens nothing more, so opened still equals the left-click result.
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(shell.opened, opened);
}

void TestAbout::urlLabelColours()
{
    TmUrlLabel label;
    label.setObjectName(QStringLiteral("mUrlLabel1"));
    label.setText(QStringLiteral("mUrlLabel1"));
    // A caption still equal to the name follows the URL; a chosen one does not.
    label.setUrl(QStringLiteral("http://a.example"));
    // The first setUrl replaces a caption still equal to the object name. After that the caption
    // counts as chosen, and the second URL leaves it alone.
    QCOMPARE(label.text(), QStringLiteral("http://a.example"));
    label.setUrl(QStringLiteral("http://b.example"));
    QCOMPARE(label.text(), QStringLiteral("http://a.example"));

    // Default look: underlined bold text, a pointing-hand cursor, vertical centring and blue.
    QVERIFY(label.font().underline());
    QVERIFY(label.font().bold());
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label.alignment() & Qt::AlignVCenter);
    QCOMPARE(label.color(), QColor(Qt::blue));

    label.setActiveColor(Qt::red);
    label.show();
    // Hover colours go through the style sheet: the active colour while hot, then back to blue
    // after leaving.
    hover(&label, true);
    QVERIFY(label.isHot());
    QVERIFY(label.styleSheet().contains(QColor(Qt::red).name()));
    hover(&label, false);
    QVERIFY(!label.isHot());
    QVERIFY(label.styleSheet().contains(QColor(Qt::blue).name()));
}

void TestAbout::thisComputer()
{
    SystemInfo::setFixed(nullptr);
    // gather reads the real machine, so only loose bounds are checked: a non-empty OS name, fields
    // of at most 255 characters, more than 64 MB of memory and a line ending in " MB".
    const SystemInfo facts = SystemInfo::gather();
    QVERIFY(!facts.osName.isEmpty());
    QVERIFY(facts.osName.size() <= 255 && facts.version.size() <= 255 && facts.owner.size() <= 255);
    QVERIFY(facts.totalMemoryKb > 64 * 1024);
    QVERIFY(facts.memoryLine().endsWith(QLatin1String(" MB")));
}

QTEST_MAIN(TestAbout)
#include "TestAbout.moc"
