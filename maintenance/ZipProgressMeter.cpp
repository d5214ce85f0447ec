/*
 * Turns the byte counts of a pack or unpack run into calls of the handler, all sharing one
 * ZipProgress state that each call updates. beginFile resets the file's count, advance adds to
 * both counts, and report remembers the percents it sent.
 */
#include "ZipProgressMeter.h"

ZipProgressMeter::ZipProgressMeter(const ZipProgressHandler& handler, int fileCount, qint64 totalSize)
    : m_handler(handler)
{
    m_state.fileCount = fileCount;
    m_state.totalSize = totalSize;
}

void ZipProgressMeter::beginFile(int index, const QString& name, qint64 size)
{
    m_state.fileIndex = index;
    m_state.fileName = name;
    m_state.fileSize = size;
    m_state.fileDone = 0;
    report(ZipProgress::Step::FileBegin);
}

void ZipProgressMeter::advance(qint64 bytes)
{
    m_state.fileDone += bytes;
    m_state.totalDone += bytes;
    const int filePercent = m_state.filePercent();
    const int totalPercent = m_state.totalPercent();
    // Bytes that move neither percent cause no call, so the handler is not called once per block.
    if (filePercent == m_lastFilePercent && totalPercent == m_lastTotalPercent) return;
    report(ZipProgress::Step::Progress);
}

void ZipProgressMeter::saving()
{
    report(ZipProgress::Step::Saving);
}

void ZipProgressMeter::report(ZipProgress::Step step)
{
    m_state.step = step;
    m_lastFilePercent = m_state.filePercent();
    m_lastTotalPercent = m_state.totalPercent();
    if (m_handler) m_handler(m_state);
}
