#pragma once

#include "ui/UDataConvertController.h"

class TConvertMiscUIPackage;

// "Errors to allow" and "Log File". The log file is chosen with the browse
// button only; a new session starts with the application data folder's
// log of the day. A chosen file that cannot be created is refused.
class TConvertMiscController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TConvertMiscController"); }

    void InitUI() override;
    void SaveViewToOptions() override;
    void LoadOptionsToView() override;

    // The application data folder + the date as "yyyymmdd" + ".log".
    static QString DefaultLogFile();
    // Chooses the log file as the browse button does; false (and the edit
    // cleared) when the file cannot be created.
    bool SetLogFile(const QString &fileName);

private:
    TConvertMiscUIPackage *FPackage = nullptr;
};
