// Usage: desk_process_helper <program folder> <desk> <cards> <numbers> [hold] [passes]
// One check-in desk of its own process on the program folder's data, fed by its serial reader.
// It reads the members' cards in turn (numbers separated by commas), each card twice at the same
// moment as a reader that bounces does, and says "recorded <number>" after each committed check
// and "double <number>" after each second read that the desk let pass without writing. Anything
// else ends it with what the desk showed on the error stream. With "hold" it waits at the end to
// be killed. With "passes" each card is read once, a refusal by the passes is said as
// "refused <number> <reason>", and the desk says "ready" once its data is open and waits for a
// line on its input before the first card, so that several desks start at the same moment.
#include "AppPaths.h"
#include "CheckInDesk.h"
#include "DataFolder.h"
#include "DeskPrompts.h"
#include "FixedClock.h"
#include "LoginState.h"
#include "StoreFixture.h"
#include "TDm.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(int code, const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(code);
}

class ReportingPrompts : public DeskPrompts
{
public:
    std::function<void(const VisitRecorder::Outcome&)> onNotice;
    bool ask(const QString& question) override { fail(6, QStringLiteral("asked: ") + question); }
    bool askText(const QString&, const QString& prompt, QString*) override { fail(6, QStringLiteral("asked: ") + prompt); }
    void tell(const QString& error) override { fail(5, QStringLiteral("told: ") + error); }
    void showNotice(const VisitRecorder::Outcome& outcome) override { onNotice(outcome); }
    bool editCustomer() override { return false; }
    bool registerCustomer(const QString&, const QString&) override { return false; }
    void bringToFront() override {}
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    AppPaths::setProgramDir(args.at(1));
    const int desk = args.at(2).toInt(), cards = args.at(3).toInt();
    const QStringList numbers = args.at(4).split(QLatin1Char(','));
    const bool hold = args.mid(5).contains(QLatin1String("hold"));
    const bool passes = args.mid(5).contains(QLatin1String("passes"));
    LoginState login;
    login.logIn(QStringLiteral("관리자"), LoginState::masterLevel());

    QString error;
    if (!runStoreStartup(&error)) fail(3, error);
    TDm dm;
    if (!dm.open(DataFolder::path(), &error)) fail(3, error);

    // Each desk at its own hour. The second read of a card comes at the same moment, inside the
    // double-scan guard; the next card comes just after the guard, which may be the same member.
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(8, 0)).addSecs(desk * 3600));
    ReportingPrompts prompts;
    CheckInDesk checkIn(&dm, &login, &prompts);
    checkIn.setEntryMode(true);
    if (checkIn.doubleScanSeconds() < 1) fail(2, QStringLiteral("the double-scan guard is off"));

    if (passes) {
        say(QStringLiteral("ready"));
        std::string go;
        std::getline(std::cin, go);
    }

    int card = 0;
    bool second = false;
    const auto readNext = [&] {
        if (card == cards) {
            if (!hold) app.quit();
            return;
        }
        const QString number = numbers.at((desk + card) % numbers.size());
        clock.advanceSeconds(checkIn.doubleScanSeconds() + 1);
        second = false;
        checkIn.serialReceived((number + QLatin1Char('\r')).repeated(passes ? 1 : 2).toLatin1());
    };
    prompts.onNotice = [&](const VisitRecorder::Outcome& out) {
        if (passes) {
            if (out.recorded && out.error.isEmpty())
                say(QStringLiteral("recorded ") + out.gono);
            else if (out.passRefused)
                say(QStringLiteral("refused %1 %2").arg(out.gono, out.timeText));
            else
                fail(4, out.gono + QStringLiteral(": ") + out.error + out.timeText);
            ++card;
            QTimer::singleShot(0, readNext);
            return;
        }
        if (!second) {
            if (!out.recorded || !out.error.isEmpty())
                fail(4, out.gono + QStringLiteral(": ") + out.error + out.timeText);
            say(QStringLiteral("recorded ") + out.gono);
            second = true;
            return;
        }
        if (out.recorded || out.timeText != VisitRecorder::alreadyChecked())
            fail(4, out.gono + QStringLiteral(" read twice: ") + out.error + out.timeText);
        say(QStringLiteral("double ") + out.gono);
        ++card;
        QTimer::singleShot(0, readNext);
    };
    QObject::connect(&checkIn, &CheckInDesk::refusedForNow,
                     [](const QString& reason) { fail(4, QStringLiteral("refused for now: ") + reason); });
    QTimer::singleShot(0, readNext);
    return app.exec();
}
