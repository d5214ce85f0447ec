#pragma once

#include <QString>

// Lumwave.ini, the one place it is read and written: the skin switch, and the ids and reply
// numbers the message windows remember between openings. Passwords never go in it.
class LumwaveIni
{
public:
    // The file in the configuration folder.
    LumwaveIni();
    explicit LumwaveIni(const QString& path);

    struct Xroshot
    {
        QString id;
        QString textReply;
        QString voiceReply;
    };

    const QString& path() const { return m_path; }
    bool exists() const;

    // [VerInfo] SKIN: on unless the file says other than 1.
    bool skinEnabled() const;
    Xroshot xroshot() const;
    QString suremId() const;

    // False with the file and the reason when the file cannot be written.
    bool setXroshot(const Xroshot& values, QString* error);
    bool setSuremId(const QString& id, QString* error);

private:
    QString m_path;
};
