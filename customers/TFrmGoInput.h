#pragma once

#include <QDialog>

class DataSource;
class DateBox;
class EntryKeys;
class LoginState;
class PassPage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TDm;
class TSolarLunar;

// "고객정보 등록 수정": the customer row that the caller has put into insert or edit state. The boxes are
// bound to the row's fields; the two date boxes are not: they are loaded from the row at every
// activation and the caller writes them back (CustomerEditor). The editor itself only posts before the
// number change.
class TFrmGoInput : public QDialog
{
    Q_OBJECT
public:
    // login: who sells and changes passes on the page "이용권"; nobody may only sell.
    explicit TFrmGoInput(TDm* dm, QWidget* parent = nullptr, const LoginState* login = nullptr);

    // The date boxes exactly as they read, blanks and separators included.
    QString birthDayText() const;
    QString eventDayText() const;

    // What happens whenever the editor becomes the active window: the date boxes show the stored
    // dates again, the first page comes to the front and the name box takes the focus.
    void activate();

    void btnOkClick();
    void btnCancelClick();
    void btnGonoEditClick();
    // Enter in the postal code box.
    void edtZipcodeEnter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* lineBox(const char* name, const QString& field, QWidget* page);
    QComboBox* dropDown(const char* name, const QString& field, const QStringList& items, QWidget* page);
    void birthKindChanged();
    void eventKindChanged();
    // The kind box of a date changed: this year's date (and, for the birthday, the age) follow.
    void applyKind(DateBox* date, QComboBox* kind, const char* thisYearField, QLineEdit* thisYearBox, bool age);
    // Writes a field and shows what the field now holds, also in a box being typed into.
    void setField(const char* field, const QVariant& value, QLineEdit* box);

    TDm* m_dm;
    DataSource* m_source;
    // The kind box being typed into: its new text is applied once its binding has taken it.
    QComboBox* m_typedKind = nullptr;
    TSolarLunar* m_converter;
    EntryKeys* m_keys;

    QPushButton* btnOk;
    QPushButton* btnCancel;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    PassPage* TabSheet3;
    QLineEdit* edtGono;
    QToolButton* btnGonoEdit;
    QLineEdit* edtName;
    QLineEdit* edtTel1;
    QLineEdit* edtHP;
    DateBox* edtBirthDay;
    QComboBox* cmbBEm;
    QLineEdit* edtYbirthDay;
    QLineEdit* edtNai;
    DateBox* edtEventDay;
    QComboBox* cmbMEm;
    QLineEdit* edtYMarryDay;
    QComboBox* cmbSex;
    QLineEdit* edtCarNo1;
    QLineEdit* edtCarNo2;
    QLineEdit* edtZipcode;
    QLabel* lblZipHint;
    QLineEdit* edtJuso1;
    QLineEdit* edtJuso2;
    QLineEdit* edtEmail;
    QComboBox* cmbDmyn;
    QLineEdit* edtFirstDate;
    QLineEdit* edtLastDate;
    QLineEdit* edtIncount;
    QPlainTextEdit* edtMemo;
};
