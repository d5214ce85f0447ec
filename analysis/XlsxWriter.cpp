/*
 * Forwards a row-by-row xlsx export to an XlsxBook made by the archive module's factory, which is
 * looked up at run time. open creates and opens the book and keeps it only when that succeeds.
 * Until then, and after close, every write call does nothing and close returns false.
 */
#include "XlsxWriter.h"

#include "ArchiveFactory.h"
#include "ArchiveModule.h"
#include "SheetName.h"

#include <QDate>

XlsxWriter::XlsxWriter() = default;

XlsxWriter::~XlsxWriter() = default;

bool XlsxWriter::open(const QString& path, const QStringList& titles, const QString& listTitle, QString* error)
{
    m_book.reset();
    QString reason;
    ArchiveFactory* module = ArchiveModule::factory(&reason);
    if (!module) {
        *error = ArchiveModule::missingExcelText(reason);
        return false;
    }
    std::unique_ptr<XlsxBook> book(module->createXlsx());
    const auto sheetName = [listTitle](int sheet) { return SheetName::of(listTitle, sheet); };
    if (!book->open(path, titles, sheetName, error)) return false;
    // Stored only after a successful open, so a failed open leaves the writer without a book.
    m_book = std::move(book);
    return true;
}

void XlsxWriter::addRow(const QVariantList& cells)
{
    if (m_book) m_book->addRow(cells);
}

void XlsxWriter::nextRow()
{
    if (m_book) m_book->nextRow();
}

void XlsxWriter::writeNumber(int column, double value)
{
    if (m_book) m_book->writeNumber(column, value);
}

void XlsxWriter::writeDate(int column, const QDate& date)
{
    if (m_book) m_book->writeDate(column, date);
}

void XlsxWriter::writeTime(int column, int msecsOfDay)
{
    if (m_book) m_book->writeTime(column, msecsOfDay);
}

void XlsxWriter::writeText(int column, const QString& text)
{
    if (m_book) m_book->writeText(column, text);
}

bool XlsxWriter::close(QString* error)
{
    if (!m_book) return false;
    const bool written = m_book->close(error);
    // Released whether or not writing succeeded, so the next open starts afresh.
    m_book.reset();
    return written;
}
