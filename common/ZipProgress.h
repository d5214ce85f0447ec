#pragma once

#include <QString>

#include <functional>

// Where a pack or unpack run stands. Handed to a window's handler often enough to move its
// "전체" and "파일" gauges and repaint, but only when a percent changes, so a handler that
// processes events does not slow the run down.
struct ZipProgress
{
    enum class Step
    {
        FileBegin, // a new file starts; fileName is set
        Progress,  // bytes moved within the current file
        Saving,    // every file is done; the archive or the unpacked files are being put in place
    };

    Step step = Step::FileBegin;
    QString fileName;
    int fileIndex = 0; // 0-based
    int fileCount = 0;
    qint64 fileDone = 0;
    qint64 fileSize = 0;
    qint64 totalDone = 0;
    qint64 totalSize = 0;

    int filePercent() const { return percent(fileDone, fileSize); }
    int totalPercent() const { return percent(totalDone, totalSize); }

    static int percent(qint64 done, qint64 size)
    {
        if (size <= 0) return 100;
        return int(done * 100 / size);
    }
};

using ZipProgressHandler = std::function<void(const ZipProgress&)>;
