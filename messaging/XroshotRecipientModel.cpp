/*
 * Sets up the shared recipient table with three titled columns bound to XroshotRecipient's name,
 * mobile and phone fields.
 */
#include "XroshotRecipientModel.h"

XroshotRecipientModel::XroshotRecipientModel(QObject* parent)
    : RecipientTable({{QStringLiteral("성명"), &XroshotRecipient::name, false},
                      {QStringLiteral("이동전화"), &XroshotRecipient::mobile, false},
                      {QStringLiteral("전화번호"), &XroshotRecipient::phone, false}},
                     parent)
{
}
