#include "LabelList.h"

#include "Cp949.h"
#include "DataSet.h"

void LabelList::appendBlank()
{
    Label blank;
    blank.cardno = QStringLiteral("N");
    m_labels.append(blank);
}

void LabelList::append(const Label& label)
{
    Label l;
    l.cardno = Cp949::truncate(label.cardno, 16);
    l.juso1 = Cp949::truncate(label.juso1, 40);
    l.juso2 = Cp949::truncate(label.juso2, 40);
    l.gname = Cp949::truncate(label.gname, 20);
    l.zipcode = Cp949::truncate(label.zipcode, 7);
    m_labels.append(l);
}

bool LabelList::appendFrom(DataSet& mailing, QString* error, const std::function<void(int)>& step)
{
    const QStringList names{QStringLiteral("gono"), QStringLiteral("Juso1"), QStringLiteral("Juso2"),
                            QStringLiteral("gname"), QStringLiteral("zipcode")};
    QList<Field> fields;
    for (const QString& n : names) {
        Field f = mailing.field(n);
        if (!f.isValid()) {
            if (error) *error = QStringLiteral("Field '%1' not found").arg(n);
            return false;
        }
        fields << f;
    }
    for (bool more = mailing.first(); more; more = mailing.next()) {
        append({fields[0].asString(), fields[1].asString(), fields[2].asString(), fields[3].asString(),
                fields[4].asString()});
        if (step) step(mailing.recNo() + 1);
    }
    return true;
}
