#pragma once

#include <QImage>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

// One bar chart as the charts window wants it drawn. Only plain values: the figures are counted
// and the axes chosen before, so the drawing needs nothing of the program.
struct BarChart
{
    QString title;
    QString seriesName;
    QList<double> values; // one bar each, standing at 0, 1, 2...
    // Under the bars, either one label per bar (with a title under them)...
    QStringList categories;
    QString categoryTitle;
    // ...or labels that each name a run of bars, written upright so that each is read whole.
    struct Span
    {
        QString label;
        int last = 0; // the run's last bar
    };
    QList<Span> spans;
    // The count axis: 0 to top in steps of step, numbers written in locale.
    double axisTop = 1;
    double axisStep = 1;
    QLocale locale;
};

// The chart control of the charts module. The program links no chart library: the module, which
// does, is loaded when the charts window first opens.
class BarChartView
{
public:
    virtual ~BarChartView() = default;
    // The control itself; its parent owns it (and so this view).
    virtual QWidget* widget() = 0;
    virtual void draw(const BarChart& chart) = 0;
    // The chart drawn on white at size, as for saving or printing.
    virtual QImage image(const QSize& size) = 0;
};

class BarChartFactory
{
public:
    virtual ~BarChartFactory() = default;
    virtual BarChartView* create(QWidget* parent) = 0;
};

#define BarChartFactory_iid "kr.co.entrylogix.BarChartFactory/1.0"
Q_DECLARE_INTERFACE(BarChartFactory, BarChartFactory_iid)
