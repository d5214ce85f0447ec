#pragma once

#include <QString>

// What a result code of the Surem library means, in the words shown to the user. Codes the
// table does not know (1 and 79, the success codes, among them) read "알수 없는 오류".
QString SuremResultText(int code);
