#pragma once

#include <QString>

// Hands a document, web page, mail link or program to the desktop, like the shell's "open".
// Tests install a backend that records what would have been opened.
class ShellOpen
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        // A file path or a URL text; workingDir may be empty.
        virtual bool open(const QString& target, const QString& workingDir) = 0;
        virtual bool start(const QString& program, const QString& workingDir) = 0;
    };

    // Opens a document with its application, or a URL ("http://...", "Mailto:...") in the browser
    // or mail program. A text without a scheme that is no existing file is taken as a web address.
    static bool open(const QString& target, const QString& workingDir = QString());
    // Starts a program of ours, detached, in workingDir.
    static bool start(const QString& program, const QString& workingDir);

    // Installs a replacement (not owned); nullptr goes back to the desktop.
    static void setBackend(Backend* backend);
};
