/*
 * Keeps one edit control and one field of a data source's current row in step. The source's data
 * and state signals call load(), which fills the control from the field. The control's edit signal
 * calls userEdited(), which only marks the binding dirty. commit() writes the control's value into
 * the field only while it is dirty. Text and spin boxes commit when they lose focus, through the
 * event filter; combo and check boxes commit at each change.
 */
#include "FieldBinding.h"

#include "DataSet.h"
#include "DataSource.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

FieldBinding::FieldBinding(QWidget* control, DataSource* source, const QString& field, QObject* parent)
    : QObject(parent ? parent : control), m_control(control), m_source(source), m_field(field)
{
    setObjectName(QStringLiteral("binding_") + field);
    connect(source, &DataSource::dataChanged, this, &FieldBinding::load);
    connect(source, &DataSource::stateChanged, this, &FieldBinding::load);
    if (auto* e = qobject_cast<QLineEdit*>(control))
        connect(e, &QLineEdit::textEdited, this, &FieldBinding::userEdited);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        connect(p, &QPlainTextEdit::textChanged, this, &FieldBinding::userEdited);
    else if (auto* c = qobject_cast<QComboBox*>(control))
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            userEdited();
            commit();
        });
    else if (auto* b = qobject_cast<QCheckBox*>(control))
        connect(b, &QCheckBox::toggled, this, [this] {
            userEdited();
            commit();
        });
    else if (auto* s = qobject_cast<QSpinBox*>(control))
        connect(s, &QSpinBox::valueChanged, this, &FieldBinding::userEdited);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(control))
        connect(d, &QDoubleSpinBox::valueChanged, this, &FieldBinding::userEdited);
    control->installEventFilter(this);
    load();
}

void FieldBinding::userEdited()
{
    // Changes made by load() itself, or on a read-only binding, never mark the binding dirty, so
    // they are never written back. This also makes the commit() after a combo or check box change
    // made by load() return at once.
    if (m_loading || m_readOnly)
        return;
    m_dirty = true;
}

QString FieldBinding::controlText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_control))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_control))
        return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(m_control))
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(m_control))
        return s->text();
    return QString();
}

void FieldBinding::load()
{
    if (!m_control || !m_source->dataSet())
        return;
    DataSet* ds = m_source->dataSet();
    // A box being typed into keeps its text until it is committed.
    if (m_dirty && ds->isEditing())
        return;
    m_dirty = false;
    Field f = ds->field(m_field);
    m_loading = true;
    // Only a typed change is written back, so a blank date shown empty stays as stored.
    const QString text = f.displayText();
    if (auto* e = qobject_cast<QLineEdit*>(m_control)) {
        if (e->text() != text)
            e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_control)) {
        if (p->toPlainText() != text)
            p->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(m_control)) {
        // Text that is not among the items goes into an editable combo as typed text, and leaves a
        // fixed combo with no selection.
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(-1);
    } else if (auto* b = qobject_cast<QCheckBox*>(m_control)) {
        b->setChecked(f.asBoolean());
    } else if (auto* s = qobject_cast<QSpinBox*>(m_control)) {
        s->setValue(f.asInteger());
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(m_control)) {
        d->setValue(f.asFloat());
    } else if (auto* l = qobject_cast<QLabel*>(m_control)) {
        l->setText(text);
    }
    m_loading = false;
}

bool FieldBinding::commit(QString* error)
{
    if (!m_dirty || !m_control || !m_source->dataSet())
        return true;
    DataSet* ds = m_source->dataSet();
    Field f = ds->field(m_field);
    bool ok;
    // Check and spin boxes use typed setters. Every other control hands over its text, so the data
    // set converts the text and may refuse it.
    if (auto* b = qobject_cast<QCheckBox*>(m_control))
        ok = f.setAsBoolean(b->isChecked());
    else if (auto* s = qobject_cast<QSpinBox*>(m_control))
        ok = f.setAsInteger(s->value());
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(m_control))
        ok = f.setAsFloat(d->value());
    else
        ok = f.setAsString(controlText());
    // On failure the binding stays dirty, so the next focus-out or commit tries again. A field
    // name the data set lacks also fails here.
    if (!ok) {
        if (error)
            *error = ds->lastError();
        emit commitFailed(ds->lastError());
        return false;
    }
    m_dirty = false;
    return true;
}

bool FieldBinding::commitAll(QObject* root, QString* error)
{
    // Searches all descendants. Bindings committed before a failure stay written.
    for (FieldBinding* b : root->findChildren<FieldBinding*>()) {
        if (!b->commit(error))
            return false;
    }
    return true;
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::FocusOut)
        commit();
    // The focus-out event still reaches the control.
    return QObject::eventFilter(watched, event);
}
