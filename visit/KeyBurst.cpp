/*
 * Gathers a run of characters while keys follow each other within MaxGapMs, then judges the run at
 * Enter by its length, its gap and its content. add, finish and reset share the run's text and the
 * last key's time, where -1 means no run is open.
 */
#include "KeyBurst.h"

bool KeyBurst::add(const QString& text, qint64 msecs)
{
    const bool fresh = m_last < 0 || msecs - m_last > MaxGapMs;
    if (fresh) m_characters.clear();
    m_characters += text;
    m_last = msecs;
    return fresh;
}

bool KeyBurst::isNumber(const QString& characters)
{
    int digits = 0;
    for (const QChar c : characters) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c.isLetter() || c.isSpace() || c.unicode() > 0x7f)
            return false;
    }
    // Marks such as ';' or '?' pass, so ";1234?" is a number, while "12a4" is not.
    return digits >= MinCharacters;
}

bool KeyBurst::finish(qint64 msecs, QString* characters)
{
    const qint64 gap = msecs - m_last;
    const bool burst = m_last >= 0 && m_characters.size() >= MinCharacters &&
                       (gap <= MaxGapMs || (gap <= MaxEnterGapMs && isNumber(m_characters)));
    if (burst) *characters = m_characters;
    reset();
    return burst;
}

void KeyBurst::reset()
{
    m_characters.clear();
    m_last = -1;
}
