#include "AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The Debian package made from this build, unpacked into a temporary root and started from its
// read-only program folder as a desk user would start it.
class InstalledPackageTests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void packageCarriesProgramEntryAndIcon();
    void installedProgramKeepsItsDataInTheUserFolders();
    void cleanupTestCase();

private:
    QString run(const QString& program, const QStringList& args, int timeoutMs = 60000);
    QString rootFile(const QString& path) const { return QDir(m_root).filePath(path); }

    QTemporaryDir m_work;
    QString m_deb;
    QString m_root;
};

namespace {
const QString kProgramDir = QStringLiteral("usr/lib/entrylogix");

// Every path under the folder with its size and time: what "nothing was written" is checked by.
QMap<QString, QString> snapshot(const QString& folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out.insert(QDir(folder).relativeFilePath(info.filePath()),
                   QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Empty when the program ended well; else what it said.
QString InstalledPackageTests::run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    const QString output = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return program + QStringLiteral(": ") + output;
    return QString();
}

void InstalledPackageTests::initTestCase()
{
    QVERIFY(m_work.isValid());
    // cpack works in a folder of its own: the build folder gets no package and no staging tree.
    const QString packages = m_work.filePath(QStringLiteral("packages"));
    const QString made = run(QStringLiteral(CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(CPACK_CONFIG), QStringLiteral("-B"), packages},
                             300000);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("entrylogix_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(packages).filePath(debs.first());
    qInfo("package %s: %lld bytes", qPrintable(debs.first()), QFileInfo(m_deb).size());
    m_root = m_work.filePath(QStringLiteral("root"));
    const QString unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpacked.isEmpty(), qPrintable(unpacked));
}

void InstalledPackageTests::cleanupTestCase()
{
    // Writable again, so the temporary folder can go also for a user other than root.
    if (!m_root.isEmpty())
        QFile::setPermissions(rootFile(kProgramDir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void InstalledPackageTests::packageCarriesProgramEntryAndIcon()
{
    QProcess fields;
    fields.start(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")});
    QVERIFY(fields.waitForFinished());
    const QString depends = QString::fromUtf8(fields.readAllStandardOutput());
    // The linked libraries (found by dpkg-shlibdeps) and what Qt loads at run time.
    // The modules' libraries count too, though the program itself does not link them.
    for (const char* package : {"libqt6widgets6", "libqt6sql6", "libzip4", "libqt6sql6-sqlite",
                                "libqt6webenginecore6-bin", "qt6-translations-l10n", "libqt6webenginewidgets6",
                                "libqt6charts6", "libqt6multimedia6", "libqt6network6", "libxlsxwriter4"})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));

    const QFileInfo program(rootFile(kProgramDir + QStringLiteral("/entrylogix")));
    QVERIFY(program.isExecutable());
    for (const char* module : {"entrylogix_webview.so", "entrylogix_charts.so", "entrylogix_sound.so",
                               "entrylogix_network.so", "entrylogix_archive.so"})
        QVERIFY2(QFileInfo::exists(rootFile(kProgramDir + QLatin1Char('/') + QLatin1String(module))), module);
    QVERIFY(QFileInfo::exists(rootFile(kProgramDir + QLatin1Char('/') + AppPaths::installedMarker())));
    const QFileInfo link(rootFile(QStringLiteral("usr/bin/entrylogix")));
    QVERIFY(link.isSymLink());
    QCOMPARE(link.canonicalFilePath(), program.canonicalFilePath());

    QFile entry(rootFile(QStringLiteral("usr/share/applications/entrylogix.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : {QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                                QStringLiteral("Name=출입 체크 프로그램"), QStringLiteral("Exec=entrylogix"),
                                QStringLiteral("Icon=entrylogix")})
        QVERIFY2(lines.contains(line), qPrintable(line));
    QFile icon(rootFile(QStringLiteral("usr/share/icons/hicolor/scalable/apps/entrylogix.svg")));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QVERIFY(icon.readAll().contains("<svg"));
}

void InstalledPackageTests::installedProgramKeepsItsDataInTheUserFolders()
{
    const QString programDir = rootFile(kProgramDir);
    QVERIFY(QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    const QFileInfo folder(programDir);
    QVERIFY(!(folder.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
    // Root writes through missing permission bits (CI runs as root), so for root the proof is the
    // unchanged tree below; any other user is refused by the folder itself as well.
    if (geteuid() != 0) QVERIFY(!folder.isWritable());
    const QMap<QString, QString> before = snapshot(m_root);

    const QString dataHome = m_work.filePath(QStringLiteral("xdg-data"));
    const QString configHome = m_work.filePath(QStringLiteral("xdg-config"));
    // The administrator's System.ini of an installed program is the user's: no time server here.
    writeFile(QDir(configHome).filePath(QStringLiteral("entrylogix/System.ini")), "[System]\nSntpServer=\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("ENTRYLOGIX_INSTANCE_LOCK"), m_work.filePath(QStringLiteral("instance.lock")));
    QProcess desk;
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::ForwardedChannels);
    desk.setWorkingDirectory(m_work.path());
    // Started by the name on the path, as the desktop entry starts it.
    desk.start(rootFile(QStringLiteral("usr/bin/entrylogix")), {});
    QVERIFY(desk.waitForStarted());

    const QString data = QDir(dataHome).filePath(QStringLiteral("entrylogix/Data"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(data).filePath(QStringLiteral("Setup.DB"))), 20000);
    // Up and waiting at the login, with its own ini file beside the user's System.ini.
    QTest::qWait(1500);
    QCOMPARE(desk.state(), QProcess::Running);
    desk.kill();
    QVERIFY(desk.waitForFinished(5000));

    for (const char* table : {"Gomast.DB", "InOut.DB", "Setup.DB", "Damdang.DB", "User.DB"})
        QVERIFY2(QFile::exists(QDir(data).filePath(QLatin1String(table))), table);
    QVERIFY(QFile::exists(QDir(configHome).filePath(QStringLiteral("entrylogix/Entrylogix.ini"))));
    QFile aliases(QDir(configHome).filePath(QStringLiteral("EntrylogixStore/aliases.ini")));
    QVERIFY(aliases.open(QIODevice::ReadOnly));
    QVERIFY2(aliases.readAll().contains(("PATH=" + data).toUtf8()), qPrintable(aliases.fileName()));
    QCOMPARE(snapshot(m_root), before);
}

QTEST_MAIN(InstalledPackageTests)
#include "InstalledPackageTests.moc"
