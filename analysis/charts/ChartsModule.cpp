// The charts module: the one piece of the program that links Qt Charts, loaded when the charts
// window first opens.
#include "BarChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>

namespace {
// A QChartView that is also the program's BarChartView; each draw builds a whole new QChart rather
// than changing the one shown.
class QtBarChartView : public QChartView, public BarChartView
{
public:
    explicit QtBarChartView(QWidget* parent) : QChartView(new QChart, parent) { setRenderHint(QPainter::Antialiasing); }

    QWidget* widget() override { return this; }

    void draw(const BarChart& chart) override
    {
        auto* c = new QChart;
        c->legend()->hide();
        c->setTitle(chart.title);
        // With no values, the new chart carries only its title, with no series or axes.
        if (!chart.values.isEmpty()) {
            auto* set = new QBarSet(chart.seriesName);
            for (double v : chart.values)
                *set << v;
            auto* series = new QBarSeries;
            series->append(set);
            series->setBarWidth(0.8);
            c->addSeries(series);
            if (!chart.spans.isEmpty()) {
                auto* x = new QCategoryAxis;
                x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
                x->setGridLineVisible(false);
                // Bar i is centred on i, so the axis runs from -0.5 to n-0.5 and each span label
                // ends half a bar past its last bar: spans ending at bars 6 and 13 get boundaries
                // 6.5 and 13.5.
                x->setRange(-0.5, chart.values.size() - 0.5);
                x->setStartValue(-0.5);
                for (const BarChart::Span& span : chart.spans)
                    x->append(span.label, span.last + 0.5);
                x->setLabelsAngle(-90);
                c->addAxis(x, Qt::AlignBottom);
                series->attachAxis(x);
            } else {
                auto* x = new QBarCategoryAxis;
                x->append(chart.categories);
                if (!chart.categoryTitle.isEmpty()) x->setTitleText(chart.categoryTitle);
                c->addAxis(x, Qt::AlignBottom);
                series->attachAxis(x);
            }
            auto* y = new QValueAxis;
            y->setTickType(QValueAxis::TicksDynamic);
            y->setTickAnchor(0);
            // Ticks start at 0 and step by axisStep up to axisTop, both as the caller computed
            // them.
            y->setTickInterval(chart.axisStep);
            y->setRange(0, chart.axisTop);
            // "%.0f" is the integer form the chart localizes (it leaves "%d" blank).
            y->setLabelFormat(QStringLiteral("%.0f"));
            c->setLocale(chart.locale);
            c->setLocalizeNumbers(true);
            c->addAxis(y, Qt::AlignLeft);
            series->attachAxis(y);
        }
        QChart* old = QChartView::chart();
        // setChart releases the previous chart without deleting it, so it is deleted here, after
        // the view has moved to the new one.
        setChart(c);
        delete old;
    }

    // Lays the shown chart out at the requested size, renders that area onto a white image and
    // then restores the on-screen geometry.
    QImage image(const QSize& size) override
    {
        QChart* c = QChartView::chart();
        const QRectF shown = c->geometry();
        c->setGeometry(QRectF(QPointF(0, 0), size));
        if (c->layout()) c->layout()->activate();
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::white);
        {
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            c->scene()->render(&p, QRectF(QPointF(0, 0), size), c->geometry());
        }
        c->setGeometry(shown);
        return out;
    }
};

// The plugin class loaded with the module; each create returns a new view whose Qt parent is the
// given widget.
class QtBarChartFactory : public QObject, public BarChartFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BarChartFactory_iid)
    Q_INTERFACES(BarChartFactory)

public:
    BarChartView* create(QWidget* parent) override { return new QtBarChartView(parent); }
};
} // namespace

#include "ChartsModule.moc"
