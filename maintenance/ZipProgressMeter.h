#pragma once

#include "ZipProgress.h"

// Counts the bytes of a pack or unpack run and calls the handler at each file's start and
// whenever the file or the total percent moves.
class ZipProgressMeter
{
public:
    ZipProgressMeter(const ZipProgressHandler& handler, int fileCount, qint64 totalSize);

    void beginFile(int index, const QString& name, qint64 size);
    void advance(qint64 bytes);
    void saving();

    const ZipProgress& state() const { return m_state; }

private:
    void report(ZipProgress::Step step);

    const ZipProgressHandler& m_handler;
    ZipProgress m_state;
    int m_lastFilePercent = -1;
    int m_lastTotalPercent = -1;
};
