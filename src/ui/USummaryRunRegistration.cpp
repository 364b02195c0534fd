/*
 * Registers each summary page, run page, UI package and controller with TRttiUtil so it can be
 * created by name. Each name is the class's own name spelled out, which for the UI packages is
 * also the text their ClassName override returns, so a ClassName result leads back to the
 * registered class.
 */
#include "ui/USummaryRunRegistration.h"

#include "platform/URttiUtil.h"
#include "ui/UConvertMiscController.h"
#include "ui/UConvertRowsSelectController.h"
#include "ui/UConvertSessionExecuteController.h"
#include "ui/UGridPreviewController.h"
#include "ui/UOutputAllDlg.h"
#include "ui/UOutputDlg.h"
#include "ui/UPreviewSummaryDlg.h"
#include "ui/USimpleSummaryDlg.h"
#include "ui/USummaryRunUIPackages.h"

void RegisterSummaryRunClasses()
{
    TRttiUtil::RegisterClass<TPreviewSummaryDlg>(QStringLiteral("TPreviewSummaryDlg"));
    TRttiUtil::RegisterClass<TSimpleSummaryDlg>(QStringLiteral("TSimpleSummaryDlg"));
    TRttiUtil::RegisterClass<TOutputDlg>(QStringLiteral("TOutputDlg"));
    TRttiUtil::RegisterClass<TOutputAllDlg>(QStringLiteral("TOutputAllDlg"));
    TRttiUtil::RegisterClass<TConvertRowsSelectUIPackage>(QStringLiteral("TConvertRowsSelectUIPackage"));
    TRttiUtil::RegisterClass<TConvertMiscUIPackage>(QStringLiteral("TConvertMiscUIPackage"));
    TRttiUtil::RegisterClass<TGridPreviewUIPackage>(QStringLiteral("TGridPreviewUIPackage"));
    TRttiUtil::RegisterClass<TConvertExecuteUIPackage>(QStringLiteral("TConvertExecuteUIPackage"));
    // The many-item package and controller are registered alongside their single-item bases.
    TRttiUtil::RegisterClass<TNItemConvertExecuteUIPackage>(QStringLiteral("TNItemConvertExecuteUIPackage"));
    TRttiUtil::RegisterClass<TConvertRowsSelectController>(QStringLiteral("TConvertRowsSelectController"));
    TRttiUtil::RegisterClass<TConvertMiscController>(QStringLiteral("TConvertMiscController"));
    TRttiUtil::RegisterClass<TGridPreviewController>(QStringLiteral("TGridPreviewController"));
    TRttiUtil::RegisterClass<TConvertSessionExecuteController>(QStringLiteral("TConvertSessionExecuteController"));
    TRttiUtil::RegisterClass<TNItemConvertSessionExecuteController>(
        QStringLiteral("TNItemConvertSessionExecuteController"));
}
