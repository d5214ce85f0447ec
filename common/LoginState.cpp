#include "LoginState.h"

namespace {
struct State
{
    QString name;
    QString level;
    bool loggedIn = false;
};

State& state()
{
    static State s;
    return s;
}
} // namespace

QString LoginState::staffName()
{
    return state().name;
}

QString LoginState::staffLevel()
{
    return state().level;
}

bool LoginState::loggedIn()
{
    return state().loggedIn;
}

void LoginState::set(const QString& name, const QString& level)
{
    state().name = name;
    state().level = level;
}

void LoginState::setLoggedIn(bool loggedIn)
{
    state().loggedIn = loggedIn;
}

void LoginState::clear()
{
    state() = State();
}
