#include "KeyBurst.h"

bool KeyBurst::add(const QString& text, qint64 msecs)
{
    const bool fresh = m_last < 0 || msecs - m_last > MaxGapMs;
    if (fresh) m_characters.clear();
    m_characters += text;
    m_last = msecs;
    return fresh;
}

bool KeyBurst::finish(qint64 msecs, QString* characters)
{
    const bool burst = m_last >= 0 && msecs - m_last <= MaxGapMs && m_characters.size() >= MinCharacters;
    if (burst) *characters = m_characters;
    reset();
    return burst;
}

void KeyBurst::reset()
{
    m_characters.clear();
    m_last = -1;
}
