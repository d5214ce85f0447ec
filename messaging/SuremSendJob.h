#pragma once

#include "SuremLibrary.h"

class SuremSendTable;

// The loop that hands the messages of a send table to the library, one call per message, over
// one connection; a refused recipient may be passed over on a new connection. The window sees
// each step through the listener and lets its events run between recipients.
class SuremSendJob
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Connected; total messages are about to go.
        virtual void connected(int total) = 0;
        // The message of grid row num was accepted; shown = the "발송" count, position = progress.
        virtual void accepted(int num, int shown, int position) = 0;
        // The message of grid row num was refused (its check box is cleared) or the send broke on it.
        virtual void failed(int num, bool uncheck) = 0;
        // Yes to go on with the next recipient over a new connection.
        virtual bool askContinue(const QString& question) = 0;
        // A result that ends the send, under the caption "진행 중단".
        virtual void stopped(int code) = 0;
        // A library result to show as it is.
        virtual void showResult(int code) = 0;
        // Between recipients: let waiting window events run.
        virtual void idle() = 0;
        virtual void pause(int ms) = 0;
    };

    enum class Outcome
    {
        Completed,     // every message handed over (some may have been refused)
        Stopped,       // the user or a result stopped it; the connection was closed
        Broken,        // reconnecting failed; no further close
        ConnectFailed, // the first connect failed; nothing was sent
    };

    SuremSendJob(SuremLibrary& library, const SuremLibrary::SendHeader& header, Listener& listener)
        : m_library(library), m_header(header), m_listener(listener)
    {
    }

    Outcome run(const SuremSendTable& table);
    // The balance the last SMSSend call reported.
    int balance() const { return m_balance; }

    static QString continueQuestion(int code);

private:
    SuremLibrary& m_library;
    const SuremLibrary::SendHeader& m_header;
    Listener& m_listener;
    int m_balance = 0;
};
