/*
 * Declares the module's zip calls, which take archive and folder paths rather than open handles.
 * The long-running ones take a progress handler and a cancel flag, and every call reports why it
 * failed through an optional error text.
 */
#pragma once

#include "ZipProgress.h"

#include <QString>
#include <QStringList>

#include <atomic>

// The module's zip work through libzip, one self-contained call each (see ArchiveFactory).
namespace ZipWork {
int packFolder(const QString& folder, const QString& archivePath, const QStringList& onlyNames, int level,
               const ZipProgressHandler& handler, const std::atomic_bool& cancelled, QString* error);
bool check(const QString& archivePath, const ZipProgressHandler& handler, const std::atomic_bool& cancelled,
           QString* error);
bool entryNames(const QString& archivePath, QStringList* names, QString* error);
int extractInto(const QString& archivePath, const QString& folder, const ZipProgressHandler& handler,
                const std::atomic_bool& cancelled, QString* error);
bool checkDataArchive(const QString& archivePath, const QStringList& known, qint64 minBombBytes, qint64 maxRatio,
                      QString* error, qint64* unpackedSize);
} // namespace ZipWork
