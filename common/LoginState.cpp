#include "LoginState.h"

namespace {
LoginState*& shared()
{
    static LoginState* state = nullptr;
    return state;
}

LoginState& staticState()
{
    static LoginState own;
    return shared() ? *shared() : own;
}
} // namespace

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

void LoginState::shareWithStaticCallers(LoginState* state)
{
    shared() = state;
}

LoginState* LoginState::sharedWithStaticCallers()
{
    return shared();
}

QString LoginState::staffName()
{
    return staticState().name();
}

QString LoginState::staffLevel()
{
    return staticState().level();
}

bool LoginState::loggedIn()
{
    return staticState().isLoggedIn();
}

void LoginState::set(const QString& name, const QString& level)
{
    staticState().m_name = name;
    staticState().m_level = level;
}

void LoginState::setLoggedIn(bool loggedIn)
{
    staticState().m_loggedIn = loggedIn;
}

void LoginState::clear()
{
    staticState().reset();
}
