/*
 * Sets a login's three fields; reset assigns a fresh default state.
 */
#include "LoginState.h"

void LoginState::logIn(const QString& name, const QString& level)
{
    m_name = name;
    m_level = level;
    m_loggedIn = true;
}

void LoginState::reset()
{
    *this = LoginState();
}
