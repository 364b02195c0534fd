#pragma once

#include "batch/ULogonBatchOptions.h"

#include <QString>

class TLogonOption;

// Makes batch files over the logons of the running application (one per
// process, given the two logon option objects at start-up). The windows ask
// it for the options of a new batch file and show them.
class TLogonBatchFileCreator
{
public:
    TLogonBatchFileCreator(TLogonOption *mongoLogon, TLogonOption *dbLogon);

    // The program the batch files start: this executable unless set.
    QString Executable;

    // Options over the two logons with nothing filled in.
    TLogonBatchOptions NewOptions() const;
    // The same for a session file, with the proposed log and batch files.
    TLogonBatchOptions NewOptionsForSession(const QString &sessionFile) const;

    // The texts of the dialog's labels: the logon kind + " (Source DB)" or
    // " (Target DB)" (empty without a kind), and the parameter texts with
    // the password masked.
    QString SourceTypeText() const;
    QString TargetTypeText() const;
    QString SourceParamsText() const;
    QString TargetParamsText() const;

private:
    TLogonOption *FMongoLogon; // borrowed
    TLogonOption *FDBLogon;    // borrowed
};
