#pragma once

#include <QString>

// Tells a keyboard-type card reader from a person by speed: the reader types the card's
// characters and Enter in one burst, far faster than anybody types.
class KeyBurst
{
public:
    // Longest pause between two keys of a reader's burst, and the fewest characters before Enter.
    static constexpr qint64 MaxGapMs = 40;
    static constexpr int MinCharacters = 3;
    // Some readers (and USB hubs) send the Enter later than the characters, within this time;
    // a run that late is taken for a card only when it is a number (digits and the reader's
    // start and end marks, no letters or blanks).
    static constexpr qint64 MaxEnterGapMs = 300;

    // A character typed at this moment (milliseconds of a steady clock). True when it begins
    // a new run of keys, after a pause or after anything else.
    bool add(const QString& text, qint64 msecs);
    // Enter at this moment: true, with the run's characters, when the run was a reader's burst:
    // the Enter within MaxGapMs, or a number's Enter within MaxEnterGapMs. The run ends either way.
    bool finish(qint64 msecs, QString* characters);
    // Any other key ends the run.
    void reset();
    bool running() const { return m_last >= 0; }

private:
    static bool isNumber(const QString& characters);

    QString m_characters;
    qint64 m_last = -1;
};
