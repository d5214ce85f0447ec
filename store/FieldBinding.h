#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DataSource;
#include <QWidget>

// Binds one edit control to one field of a data source, as a data-aware box: it shows the
// current row's value, and typing puts the row in edit and writes the field when the control's
// value is committed (on leaving the box, or through commit()). Supported controls: QLineEdit,
// QPlainTextEdit, QComboBox (its text), QCheckBox, QAbstractSpinBox kinds, QLabel (display only).
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    FieldBinding(QWidget* control, DataSource* source, const QString& field, QObject* parent = nullptr);

    QWidget* control() const { return m_control; }
    const QString& field() const { return m_field; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Shows the field's value in the control.
    void load();
    // Writes the control's value to the field when the user changed it. On a conversion error the
    // message is returned and the row stays in edit.
    bool commit(QString* error = nullptr);

    // Commits every binding under a window; the first failure stops and is returned.
    static bool commitAll(QObject* root, QString* error = nullptr);

signals:
    void commitFailed(const QString& error);

protected:
    bool eventFilter(QObject* watched, class QEvent* event) override;

private:
    QString controlText() const;
    void userEdited();

    QPointer<QWidget> m_control;
    DataSource* m_source;
    QString m_field;
    bool m_loading = false;
    bool m_dirty = false;
    bool m_readOnly = false;
};
