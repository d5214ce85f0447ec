#pragma once

#include "RecipientModel.h"
#include "XroshotRecipients.h"

// The recipient grid of the Xroshot window: name, mobile number and telephone number. Only the
// check box can be changed.
class XroshotRecipientModel : public RecipientTable<XroshotRecipient>
{
public:
    enum Column
    {
        ColName = FirstOwnColumn,
        ColMobile,
        ColPhone,
        ColumnCount
    };

    explicit XroshotRecipientModel(QObject* parent = nullptr);
};
