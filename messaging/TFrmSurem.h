#pragma once

#include "Query.h"
#include "SendDialog.h"
#include "SuremLibrary.h"
#include "SuremSendJob.h"
#include "SuremSendTable.h"

class PhraseLibraryBinder;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class SuremRecipientModel;

// "문자 발송": personalised text messages to the members of a mailing list through the Surem
// service's library, with login and balance, the service's pages, a recipient grid, a memo of
// at most 80 bytes with placeholders, a palette of special characters, the phrase library and a
// reservation date and time.
class TFrmSurem : public SendDialog, private SendQuery
{
    Q_OBJECT
public:
    // The phrase library lives in database.
    explicit TFrmSurem(Database& database, QWidget* parent = nullptr);
    ~TFrmSurem() override;

    // The analysis window's hand-off: creates the window, fills it from the mailing list (moving
    // progress), shows it modally and frees it.
    static void execute(QWidget* parent, Database& database, Query& recipients, QProgressBar* progress);

    // Fills the recipient grid from a mailing list; false (after saying why) when the list
    // cannot be read.
    bool LoadRecipients(Query& query, QProgressBar* progress);

    bool libraryLoaded() const { return m_lib.isLoaded(); }
    SuremLibrary& library() { return m_lib; }
    SuremRecipientModel* recipients() const { return m_recipients; }
    const SuremSendTable& sendTable() const { return MemTable; }
    PhraseLibraryBinder* phrases() const { return m_phrases; }
    int unitPrice() const { return m_unitPrice; }

    // The service page behind a button: "http://" + the web host + path, the id appended
    // URL-encoded when given.
    static QString serviceUrl(const QString& path, const QString& id = QString());
    // The palette's texts, row by row.
    static QList<QStringList> paletteTexts();

    static QString caption() { return QStringLiteral("문자 발송"); }
    static QString barOpenText() { return QStringLiteral("[특수 문자/ 메세지 모음] 숨기기"); }
    static QString barClosedText() { return QStringLiteral("[특수 문자/ 메세지 모음] 보이기"); }

    // Handlers, named after their controls.
    void btnLogInClick();
    void btnJanpayClick();
    void btnChargeClick();
    void BtnReportClick();
    void btnYeyakClick();
    void btnRegClick();
    void edtMessageChange();
    void AdvGrid1ClickCell(int row, int column);
    void btnSendClick();
    void menuSelectAllClick();
    void menuClearAllClick();
    void menuInvertClick();
    void menuSaveListClick();
    void pnlSpecialToggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sendingChanged(bool sending) override;
    // Remembers the id; a file that cannot be written is said.
    void closing() override;

private:
    void buildLayout();
    void loadLibrary();
    void updateButtons();
    void fillPalette();
    void showBalance(int balance, int unitPrice);
    void openPage(const QString& path, bool needsId);
    void appendToMessage(const QString& text);

    void sendFinished(SendJob::Outcome outcome, int balance);
    bool askContinue(const QString& question) override;

    SuremLibrary m_lib;
    Query m_qrMessage;
    SuremSendTable MemTable;
    SuremRecipientModel* m_recipients;
    PhraseLibraryBinder* m_phrases = nullptr;
    int m_unitPrice = 0;
    int m_possible = 0;
    bool m_cutting = false;
    bool m_loggedIn = false;
    bool m_closed = false;
    // False once a send could not even connect: sending stays off for the window's life.
    bool m_sendUsable = true;

    QLineEdit* edtUserId;
    QLineEdit* edtPassword;
    QPushButton* btnLogIn;
    QPushButton* btnCharge;
    QPushButton* BtnReport;
    QPushButton* btnYeyak;
    QPushButton* btnQuit;
    QPushButton* btnJanpay;
    QPushButton* btnReg;
    QLineEdit* dsptotalprice;
    QLineEdit* dspcallprice;
    QLabel* dspTotal;
    QLabel* dspCurrent;
    QProgressBar* ProgressBar1;
    QLabel* dspLen;
    QPlainTextEdit* edtMessage;
    QLineEdit* edtUserName;
    QLineEdit* edtPhone1;
    QLineEdit* edtPhone2;
    QLineEdit* edtPhone3;
    QDateEdit* edtDate;
    QLineEdit* edtTime;
    QPushButton* btnSend;
    QPushButton* btnPanelBar;
    QTabWidget* PageControl1;
    QTableWidget* AdvGrid1;
    QComboBox* CbEmoticon;
    QPushButton* btnSaveMessage;
    QPushButton* btnDeleteMessge;
    QTableView* DBGrid;
    QTableView* AdvGrid;
    QMenu* PopupMenu;
    QLabel* pnlDll;
    QLabel* pnlNotice;
};
