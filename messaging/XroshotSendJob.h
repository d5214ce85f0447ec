#pragma once

#include <QString>

#include <functional>

// The submission loop of one send. Accepted batches are paced apart so the gateway is not
// flooded; a refused submission is tried again at once. The failure counter belongs to the whole
// send: a success does not set it back, and a batch is given up when it passes MaxFailures.
class XroshotSendJob
{
public:
    static constexpr int PauseMs = 2000;
    static constexpr int MaxFailures = 3;

    struct Steps
    {
        std::function<int(int batch)> submit;    // the call result of one submission
        std::function<void(const QString&)> log; // a line for the log
        std::function<void(int batch)> accepted; // the batch was taken
        std::function<void(int ms)> pause;       // waits between accepted batches
    };

    // Submits batches 1 to batchCount.
    static void run(int batchCount, const Steps& steps);
};
