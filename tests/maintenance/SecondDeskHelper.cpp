// Usage: second_desk_helper <data folder> <checks after reopening>
// A second desk on the data folder. It checks members 00001 and 00002 in turn every 30 ms and
// prints a line for each outcome: "recorded <number>", "error <text>", "refused <text>",
// "status <reason of a refusal>" or "told <text>"; "closed" and "reopened" when its tables close
// for another desk's maintenance and open again. It ends by itself after the given number of
// recorded checks once reopened.
#include "CheckInDesk.h"
#include "DeskPrompts.h"
#include "FixedClock.h"
#include "LoginState.h"
#include "TDm.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {
void say(const QString& line)
{
    QString text = line;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

class PrintingPrompts : public DeskPrompts
{
public:
    std::function<void(const VisitRecorder::Outcome&)> onNotice;
    bool ask(const QString&) override { return false; }
    bool askText(const QString&, const QString&, QString*) override { return false; }
    void tell(const QString& error) override { say(QStringLiteral("told ") + error); }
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
    if (args.size() != 3) return 2;
    const int wanted = args.at(2).toInt();
    LoginState login;
    login.logIn(QStringLiteral("관리자"), LoginState::masterLevel());

    TDm dm;
    QString error;
    if (!dm.open(args.at(1), &error)) {
        say(QStringLiteral("error ") + error);
        return 3;
    }
    PrintingPrompts prompts;
    bool reopened = false;
    int recordedSince = 0;
    prompts.onNotice = [&](const VisitRecorder::Outcome& out) {
        if (out.recorded) {
            say(QStringLiteral("recorded ") + out.gono);
            if (reopened && ++recordedSince >= wanted) app.quit();
        } else if (!out.error.isEmpty()) {
            say(QStringLiteral("error ") + out.error);
        } else {
            say(QStringLiteral("refused ") + out.timeText);
        }
    };
    QObject::connect(&dm, &TDm::maintenanceStarted, [] { say(QStringLiteral("closed")); });
    QObject::connect(&dm, &TDm::maintenanceEnded, [&] {
        reopened = true;
        say(QStringLiteral("reopened"));
    });

    CheckInDesk desk(&dm, &login, &prompts);
    // A check refused for now: the reason the window puts in its status bar.
    QObject::connect(&desk, &CheckInDesk::refusedForNow,
                     [](const QString& reason) { say(QStringLiteral("status ") + reason); });
    desk.setEntryMode(true);
    // The desk's own clock jumps past the double-scan guard between cards, which keeps the guard
    // on as the program has it.
    FixedClock clock(QDateTime::currentDateTime());
    int turn = 0;
    QTimer cards;
    QObject::connect(&cards, &QTimer::timeout, [&] {
        clock.advanceSeconds(desk.doubleScanSeconds() + 1);
        desk.typed(turn++ % 2 == 0 ? QStringLiteral("00001") : QStringLiteral("00002"));
        desk.enter();
    });
    cards.start(30);
    say(QStringLiteral("ready"));
    return app.exec();
}
