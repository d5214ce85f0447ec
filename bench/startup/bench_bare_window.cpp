// The floor of the program's start: a bare Qt window in a process of its own, up to its first
// paint; it then says so on its output and ends at once.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {
class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        std::printf("painted\n");
        std::fflush(stdout);
        ::_exit(0);
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Window w;
    w.resize(400, 300);
    w.show();
    return app.exec();
}
