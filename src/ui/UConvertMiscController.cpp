/*
 * Binds the error limit and log file controls of a conversion's misc page to TConvertMiscOptions.
 * InitUI fills in defaults and wires the controls to a view whose DoChange signals edits.
 * SetLogFile tests that a chosen file can be created before keeping it. Save and Load copy both
 * values between the controls and the options, converting path separators.
 */
#include "ui/UConvertMiscController.h"

#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "session/UConvertMiscOptions.h"
#include "ui/UDataConvertView.h"
#include "ui/UDialogService.h"
#include "ui/USummaryRunUIPackages.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {
TConvertMiscOptions &MiscOptions(TDataConvertModel *options)
{
    return *CastPart<TConvertMiscOptions>(options, "TDataConvertModel", "TConvertMiscOptions");
}

// Opens the file for appending, so that an existing log keeps its lines.
QString CreateError(const QString &fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {};
    return file.errorString();
}
} // namespace

QString TConvertMiscController::DefaultLogFile()
{
    // One log per day, named by today's date as eight digits under the application data folder.
    return AppPaths::AppDataFolder() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void TConvertMiscController::InitUI()
{
    FPackage = CastPart<TConvertMiscUIPackage>(UIPackage(), "TPartUIPackage", "TConvertMiscUIPackage");
    // Without the package, no view is set and the save and load methods return early.
    if (!FPackage)
        return;
    auto view = std::make_unique<TDataConvertView>();
    TDataConvertView *v = view.get();
    FPackage->edtErrorsToAllow->setMinimum(0);
    // Read-only, so the file name changes only through the browse button and SetLogFile, which
    // tests it.
    FPackage->edtLogFile->setReadOnly(true);
    try {
        FPackage->edtLogFile->setText(QDir::toNativeSeparators(DefaultLogFile()));
    } catch (const std::exception &) {
        // No application data folder: the user chooses a file.
    }
    v->RegisterEvent(FPackage->edtErrorsToAllow, QStringLiteral("OnChange"));
    v->RegisterEvent(FPackage->edtLogFile, QStringLiteral("OnChange"));
    QObject::connect(FPackage->edtErrorsToAllow, &QSpinBox::valueChanged, v, [v] { v->DoChange(); });
    if (QToolButton *browse = FPackage->btnLogFile)
        QObject::connect(browse, &QToolButton::clicked, v, [this] {
            const QString file = TDialogService::SaveFile(FPackage->edtLogFile->window(), FPackage->edtLogFile->text(),
                                                          QStringLiteral("Log File (*.log)|*.log"), QStringLiteral("log"));
            // An empty answer leaves the current name.
            if (!file.isEmpty())
                SetLogFile(file);
        });
    SetView(std::move(view));
}

bool TConvertMiscController::SetLogFile(const QString &fileName)
{
    const QString name = fileName.trimmed();
    FPackage->edtLogFile->setText(QDir::toNativeSeparators(name));
    // An empty name is accepted without a test and clears the choice.
    if (!name.isEmpty()) {
        const QString error = CreateError(QDir::fromNativeSeparators(name));
        if (!error.isEmpty()) {
            TDialogService::Information(FPackage->edtLogFile->window(),
                                        QStringLiteral("Can not create log file \"") + name + QStringLiteral("\": ") +
                                            error + QStringLiteral(", please select another file."));
            // A file that cannot be created is not kept: the field is emptied and the view is
            // still notified.
            FPackage->edtLogFile->clear();
            if (View())
                View()->DoChange();
            return false;
        }
    }
    if (View())
        View()->DoChange();
    return true;
}

void TConvertMiscController::SaveViewToOptions()
{
    if (!FPackage || !Options())
        return;
    TConvertMiscOptions &options = MiscOptions(Options());
    options.ErrorsToAllow = FPackage->edtErrorsToAllow->value();
    // Stored trimmed and with forward slashes, the form CreateError was tested with.
    options.LogFile = QDir::fromNativeSeparators(FPackage->edtLogFile->text().trimmed());
}

void TConvertMiscController::LoadOptionsToView()
{
    if (!FPackage || !Options())
        return;
    const TConvertMiscOptions &options = MiscOptions(Options());
    TViewEventsOff off(View());
    FPackage->edtErrorsToAllow->setValue(options.ErrorsToAllow);
    FPackage->edtLogFile->setText(QDir::toNativeSeparators(options.LogFile));
}
