#pragma once

#include "RecipientModel.h"
#include "SuremRecipients.h"

// The recipient grid of the Surem window: name, the three parts of the number, birthday,
// anniversary and result, all editable in place.
class SuremRecipientModel : public RecipientTable<SuremRecipient>
{
public:
    enum Column
    {
        ColName = FirstOwnColumn,
        ColHp1,
        ColHp2,
        ColHp3,
        ColBirthday,
        ColAnniversary,
        ColResult,
        ColumnCount
    };

    explicit SuremRecipientModel(QObject* parent = nullptr);

    void setResult(int row, const QString& result) { setCell(row, ColResult, result); }
};
