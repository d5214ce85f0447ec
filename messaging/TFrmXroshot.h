#pragma once

#include "SendDialog.h"
#include "XroshotBatches.h"
#include "XroshotLibrary.h"
#include "XroshotResultRelay.h"
#include "XroshotSendJob.h"

#include <QPointer>

#include <functional>

class PhraseLibraryBinder;
class Query;
class XroshotBindJob;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class XroshotRecipientModel;

// "크로샷 메세지  전송 프로그램": text and voice messages to the members of the analysis
// window's mailing list through the Xroshot gateway library, sent in batches of up to 100
// recipients, with the account's details, reservation, the emoticon palette, the phrase library
// and the account pages.
class TFrmXroshot : public SendDialog
{
    Q_OBJECT
public:
    // phrases is the phrase library's query; the window reads mailingList when the user asks for
    // the list.
    TFrmXroshot(Query& phrases, Query& mailingList, QWidget* parent = nullptr);
    ~TFrmXroshot() override;

    // The analysis window's hand-off: shown modally and freed.
    static void execute(QWidget* parent, Query& phrases, Query& mailingList);

    static QString caption() { return QStringLiteral("크로샷 메세지  전송 프로그램"); }
    static QString noticeText();
    // The palette's texts, row by row (11 rows of 5).
    static QList<QStringList> paletteTexts();

    // Passed to every send: the pauses between accepted batches go through it.
    void setPauseHook(SendJob::PauseHook hook) { m_pauseHook = std::move(hook); }
    bool libraryLoaded() const { return m_lib.isLoaded(); }
    bool isBound() const { return m_bound; }
    XroshotRecipientModel* recipients() const { return m_recipients; }
    const XroshotBatches& sendList() const { return SendList; }
    PhraseLibraryBinder* phrases() const { return m_phrases; }
    int successCount() const { return m_success; }
    int failureCount() const { return m_failure; }

    // Handlers, named after their controls.
    void FormActivate();
    void btnBindClick();
    void btnReadListClick();
    void btnSelectAllClick();
    void btnClearAllClick();
    void btnSmsSendClick();
    void btnVoiceSendClick();
    void chkSmsReserveClick();
    void chkVoiceReserveClick();
    void chkAnswerClick();
    void edtSmsChange();
    void edtVoiceChange();
    void gridEmoticonClickCell(int row, int column);
    void btnInfoClick();
    void btnChargeClick();
    void btnResultClick();
    // A batch's outcome from the gateway, on this window's thread.
    void resultReported(const XroshotReport& report);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sendingChanged(bool sending) override;
    void closing() override;

private:
    void buildLayout(Query& phrases);
    void loadLibrary();
    void log(const QString& line);
    void send(XroshotLibrary::Kind kind);
    void reserveClick(QCheckBox* check, QDateEdit* date, QComboBox* hour, QComboBox* minute);
    void memoChange(QPlainTextEdit* memo, QLabel* counter, int limit, const QString& suffix);
    void openAccountPage(const QString& path);
    void showCounts();

    XroshotLibrary m_lib;
    Query& m_mailingList;
    // The bind under way; a close meanwhile unbinds what it bound.
    QPointer<XroshotBindJob> m_bindJob;
    XroshotLibrary::Session m_session;
    XroshotBatches SendList;
    XroshotRecipientModel* m_recipients;
    PhraseLibraryBinder* m_phrases = nullptr;
    SendJob::PauseHook m_pauseHook;
    bool m_smsOpen = false;
    bool m_voiceOpen = false;
    bool m_bound = false;
    bool m_listening = false;
    bool m_closed = false;
    bool m_cutting = false;
    bool m_iniRead = false;
    int m_success = 0;
    int m_failure = 0;

    // Top panel.
    QLineEdit* edtUserId;
    QLineEdit* edtPassword;
    QPushButton* btnBind;
    QPushButton* btnClose;
    QPushButton* btnInfo;
    QPushButton* btnCharge;
    QPushButton* btnResult;
    QLineEdit* dspSendCount;
    QLineEdit* dspSuccess;
    QLineEdit* dspFail;
    QLabel* lblNotice;
    QTabWidget* PageControl1;
    // "전송 명단".
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    QPushButton* btnReadList;
    QProgressBar* pbList;
    QLineEdit* edtListCount;
    QTableView* gridList;
    // "문자  메세지".
    QPlainTextEdit* edtSms;
    QLabel* dspSmsLen;
    QPushButton* btnSmsSend;
    QProgressBar* pbSms;
    QLineEdit* edtSmsSubject;
    QLineEdit* edtSmsReply;
    QCheckBox* chkSmsReserve;
    QDateEdit* edtSmsDate;
    QComboBox* cbSmsHour;
    QComboBox* cbSmsMinute;
    QTableWidget* gridEmoticon;
    QGroupBox* gbTheme;
    QComboBox* cbTheme;
    QPushButton* btnSavePhrase;
    QPushButton* btnDeletePhrase;
    QTableView* gridPhrase;
    // "음성 메세지".
    QPlainTextEdit* edtVoice;
    QLabel* dspVoiceLen;
    QPushButton* btnVoiceSend;
    QProgressBar* pbVoice;
    QLineEdit* edtVoiceSubject;
    QLineEdit* edtVoiceReply;
    QCheckBox* chkVoiceReserve;
    QDateEdit* edtVoiceDate;
    QComboBox* cbVoiceHour;
    QComboBox* cbVoiceMinute;
    QCheckBox* chkAnswer;
    QComboBox* cbAnswerCount;
    QGroupBox* rgBase;
    QRadioButton* rbPhone;
    QRadioButton* rbMobile;
    // Logs.
    QPlainTextEdit* memoLog;
    QPlainTextEdit* memoFail;
};
