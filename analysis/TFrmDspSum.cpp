/*
 * A small read-only dialog that shows a sum and an average in two right-aligned fields. Callers
 * build it and pass both numbers to setValues, which formats each through formatAmount.
 */
#include "TFrmDspSum.h"

#include "Skin.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

TFrmDspSum::TFrmDspSum(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmDspSum"));
    edtSum = new QLineEdit(this);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    edtAvg = new QLineEdit(this);
    edtAvg->setObjectName(QStringLiteral("edtAvg"));
    for (QLineEdit* e : {edtSum, edtAvg}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(200);
    }
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("합계"), edtSum);
    form->addRow(QStringLiteral("평균"), edtAvg);
    Skin::apply(this);
}

QString TFrmDspSum::formatAmount(double value)
{
    // Infinity and NaN skip rounding and grouping and are only padded to the same width.
    if (!std::isfinite(value)) return QString::number(value).rightJustified(12);
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    // Rounding is half away from zero, and DefaultNumberOptions turns grouping back on for the C
    // locale, so 1234567.5 becomes "1,234,568" padded on the left to twelve characters; longer
    // text is not cut.
    return c.toString(double(std::round(value)), 'f', 0).rightJustified(12);
}

void TFrmDspSum::setValues(double sum, double average)
{
    edtSum->setText(formatAmount(sum));
    edtAvg->setText(formatAmount(average));
}
