#pragma once

#include "VisitRecorder.h"

#include <QString>

// What the check-in desk needs from the window in front of it: questions, messages, the visit
// notice and the customer editor. The program answers with real windows; tests answer from a
// script. Each call may run a modal window, during which further cards can arrive.
class DeskPrompts
{
public:
    virtual ~DeskPrompts() = default;

    // A Yes/No question; true for Yes.
    virtual bool ask(const QString& question) = 0;
    // An input box; text holds the answer on OK. False on Cancel.
    virtual bool askText(const QString& caption, const QString& prompt, QString* text) = 0;
    // A failure or refusal the check cannot show in a notice.
    virtual void tell(const QString& error) = 0;
    // The visit notice for a check that has been handled; returns when the notice has closed.
    virtual void showNotice(const VisitRecorder::Outcome& outcome) = 0;
    // The customer editor on the current customer, or on a new row with this number and name.
    // True when the row was posted.
    virtual bool editCustomer() = 0;
    virtual bool registerCustomer(const QString& gono, const QString& name) = 0;
    // A card has been read: the desk's window comes in front of other programs.
    virtual void bringToFront() = 0;
    // Boxes of the window that edit the current customer in place hand what is typed into them
    // to the row (not yet posted), as leaving the box would. False with the reason when a box
    // holds what the field cannot take.
    virtual bool commitTyping(QString* error)
    {
        Q_UNUSED(error);
        return true;
    }
};
