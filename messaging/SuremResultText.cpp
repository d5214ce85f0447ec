/*
 * Maps a Surem library result code to the Korean text the user sees, through one fixed switch.
 */
#include "SuremResultText.h"

QString SuremResultText(int code)
{
    // Negative and positive codes share the one switch. Code 0 has a text of its own and is not
    // treated as success. Every code not listed falls to the default text.
    switch (code) {
    case 0:
        return QStringLiteral("전화번호 중복");
    case 11:
        return QStringLiteral("전화번호 이상");
    case 21:
        return QStringLiteral("서버 접속 실패");
    case 22:
        return QStringLiteral("서버 전송 실패");
    case 23:
        return QStringLiteral("결과 수신 실패");
    case 41:
        return QStringLiteral("타 회사 가입고객 또는 미가입 아이디");
    case 67:
        return QStringLiteral("잔액부족");
    case 68:
        return QStringLiteral("고객사 코드 이상");
    case 73:
        return QStringLiteral("미등록 회원 또는 기본료미납");
    case 77:
        return QStringLiteral("호출할 메시지의 내용이 없음.");
    case 78:
        return QStringLiteral("국번 또는 전화번호 뒤 4자리 이상");
    case 80:
        return QStringLiteral("이동통사 번호 이상");
    case 82:
        return QStringLiteral("\"700\",\"800\" 금지업체");
    case 84:
        return QStringLiteral("예약일자 이상");
    case 85:
        return QStringLiteral("호출 URL이 없음");
    case 88:
        return QStringLiteral("데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류");
    case -1:
        return QStringLiteral("접속 실패");
    case -2:
        return QStringLiteral("잘못된 패킷 사이즈 전송");
    case -3:
        return QStringLiteral("잘못된 패킷 사이즈 수신");
    default:
        return QStringLiteral("알수 없는 오류");
    }
}
