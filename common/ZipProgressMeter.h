#pragma once

#include "ZipProgress.h"

// Counts the bytes of a pack or unpack run and calls the handler at each file's start and
// whenever the file or the total percent moves. Written out here in full: the archive module
// and the program each need their own copy (the module cannot call into the program).
class ZipProgressMeter
{
public:
    ZipProgressMeter(const ZipProgressHandler& handler, int fileCount, qint64 totalSize) : m_handler(handler)
    {
        m_state.fileCount = fileCount;
        m_state.totalSize = totalSize;
    }

    void beginFile(int index, const QString& name, qint64 size)
    {
        m_state.fileIndex = index;
        m_state.fileName = name;
        m_state.fileSize = size;
        m_state.fileDone = 0;
        report(ZipProgress::Step::FileBegin);
    }

    void advance(qint64 bytes)
    {
        m_state.fileDone += bytes;
        m_state.totalDone += bytes;
        if (m_state.filePercent() == m_lastFilePercent && m_state.totalPercent() == m_lastTotalPercent) return;
        report(ZipProgress::Step::Progress);
    }

    void saving() { report(ZipProgress::Step::Saving); }

    const ZipProgress& state() const { return m_state; }

private:
    void report(ZipProgress::Step step)
    {
        m_state.step = step;
        m_lastFilePercent = m_state.filePercent();
        m_lastTotalPercent = m_state.totalPercent();
        if (m_handler) m_handler(m_state);
    }

    const ZipProgressHandler& m_handler;
    ZipProgress m_state;
    int m_lastFilePercent = -1;
    int m_lastTotalPercent = -1;
};
