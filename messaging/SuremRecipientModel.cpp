/*
 * Builds the recipient grid's columns from members of SuremRecipient, in the order of the Column
 * enum, with the same flag set on each; the two number parts after the first have no header text.
 */
#include "SuremRecipientModel.h"

SuremRecipientModel::SuremRecipientModel(QObject* parent)
    : RecipientTable({{QStringLiteral("성명"), &SuremRecipient::name, true},
                      // The header spans the three parts of the number.
                      {QStringLiteral("전화 번호"), &SuremRecipient::hp1, true},
                      {QString(), &SuremRecipient::hp2, true},
                      {QString(), &SuremRecipient::hp3, true},
                      {QStringLiteral("생일"), &SuremRecipient::birthday, true},
                      {QStringLiteral("기념일"), &SuremRecipient::anniversary, true},
                      {QStringLiteral("결과"), &SuremRecipient::result, true}},
                     parent)
{
}
