#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtPlugin>

#include <atomic>
#include <functional>

class QDate;

// What the archive module does for the program: the zip archives of the backup and the restore
// (libzip) and the Excel workbooks of the exports (libxlsxwriter). The program links neither: the
// module, which does, is loaded with the first backup, restore or export, so the way to the login
// window maps neither library (nor the libcrypto both bring). Only plain interfaces cross.

// A name that may be written into a target folder as it is: no folder, "..", absolute path or drive.
inline bool isBareArchiveName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return true;
}

// One .xlsx workbook written row by row (see XlsxWriter, which wraps it).
class XlsxBook
{
public:
    virtual ~XlsxBook() = default;
    // sheetName(n) names the n-th sheet, from 1.
    virtual bool open(const QString& path, const QStringList& titles, const std::function<QString(int)>& sheetName,
                      QString* error) = 0;
    virtual void addRow(const QVariantList& cells) = 0;
    virtual void nextRow() = 0;
    virtual void writeNumber(int column, double value) = 0;
    virtual void writeDate(int column, const QDate& date) = 0;
    virtual void writeTime(int column, int msecsOfDay) = 0;
    virtual void writeText(int column, const QString& text) = 0;
    virtual bool close(QString* error) = 0;
};

// The zip work (see ZipArchiver, ZipExtractor and DataRestore, which call it). Every call is
// self-contained and may run on any thread; handler is called on the caller's thread.
class ArchiveFactory
{
public:
    virtual ~ArchiveFactory() = default;

    virtual int packFolder(const QString& folder, const QString& archivePath, const QStringList& onlyNames, int level,
                           const ZipProgressHandler& handler, const std::atomic_bool& cancelled, QString* error) = 0;
    // Reads every entry in full (each CRC verified), writes nothing.
    virtual bool check(const QString& archivePath, const ZipProgressHandler& handler, const std::atomic_bool& cancelled,
                       QString* error) = 0;
    // The entries' names, after the archive's directory passed the checks of an unpack.
    virtual bool entryNames(const QString& archivePath, QStringList* names, QString* error) = 0;
    // Unpacks every entry into folder; the number of files or -1.
    virtual int extractInto(const QString& archivePath, const QString& folder, const ZipProgressHandler& handler,
                            const std::atomic_bool& cancelled, QString* error) = 0;
    // The directory-only check of a data backup: only names among known, only regular files, not
    // empty, not unpacking to more than maxRatio times its packed size beyond minBombBytes.
    virtual bool checkDataArchive(const QString& archivePath, const QStringList& known, qint64 minBombBytes,
                                  qint64 maxRatio, QString* error, qint64* unpackedSize) = 0;

    // The caller owns it.
    virtual XlsxBook* createXlsx() = 0;
};

#define ArchiveFactory_iid "kr.co.entrylogix.ArchiveFactory/1.0"
Q_DECLARE_INTERFACE(ArchiveFactory, ArchiveFactory_iid)
