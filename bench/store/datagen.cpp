// Fills a program folder with benchmark data: bench_datagen [folder] [customers] [visits]
#include "BenchData.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Missing arguments fall back to the default folder and sizes; a non-numeric size gives 0.
    const QString folder = args.value(1, BenchData::defaultFolder());
    const int customers = args.value(2, QStringLiteral("100000")).toInt();
    const qint64 visits = args.value(3, QStringLiteral("5000000")).toLongLong();
    QString error;
    // ensure returns at once when the folder already holds the same sizes.
    const QString data = BenchData::ensure(folder, customers, visits, &error);
    QTextStream out(stdout);
    if (data.isEmpty()) {
        out << "failed: " << error << Qt::endl;
        return 1;
    }
    out << "data folder: " << data << Qt::endl;
    return 0;
}
