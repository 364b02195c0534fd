/*
 * Registers with TRttiUtil every wizard page, UI package and controller built into the program,
 * along with the summary-and-run classes, so that each can later be created from its name alone.
 * RegisterWizardClasses does the work once per process. The two helpers differ only in where the
 * registered name comes from.
 */
#include "ui/UWizardRegistration.h"

#include "platform/URttiUtil.h"
#include "ui/USummaryRunRegistration.h"
#include "ui/UDataConvertController.h"
#include "ui/UDestSetController.h"
#include "ui/UItemMapDlg.h"
#include "ui/UMongoCollectionSourceController.h"
#include "ui/UMongoCollectionsChoiceController.h"
#include "ui/UMongoQuerySourceController.h"
#include "ui/UNToNItemMapController.h"
#include "ui/UOpenMongoCollectionDlg.h"
#include "ui/UOpenMongoQueryDlg.h"
#include "ui/USchemaContainController.h"
#include "ui/USelectDestDBSchemaDlg.h"
#include "ui/USetTableDlg.h"
#include "ui/USourceMongoCollectionListDlg.h"
#include "ui/USourceSetController.h"
#include "ui/UTableDestController.h"
#include "ui/UTableFieldMapController.h"

namespace {
// Takes the name from a default-constructed T's ClassName, so T must be default-constructible and
// one throwaway instance is built for each class.
template <class T>
void Register()
{
    TRttiUtil::RegisterClass<T>(T().ClassName());
}

// Pages get their name passed in, so no dialog is constructed while registering.
template <class T>
void RegisterPage(const QString &className)
{
    TRttiUtil::RegisterClass<T>(className);
}
} // namespace

void RegisterWizardClasses()
{
    // The flag is set before any registration runs, so a second call returns at once, including
    // one made while the first is still registering.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterSummaryRunClasses();
    // Pages.
    RegisterPage<TOpenMongoCollectionDlg>(QStringLiteral("TOpenMongoCollectionDlg"));
    RegisterPage<TOpenMongoQueryDlg>(QStringLiteral("TOpenMongoQueryDlg"));
    RegisterPage<TSourceMongoCollectionListDlg>(QStringLiteral("TSourceMongoCollectionListDlg"));
    RegisterPage<TSetTableDlg>(QStringLiteral("TSetTableDlg"));
    RegisterPage<TSelectDestDBSchemaDlg>(QStringLiteral("TSelectDestDBSchemaDlg"));
    RegisterPage<TItemMapDlg>(QStringLiteral("TItemMapDlg"));
    // UI packages.
    Register<TPartUIPackage>();
    Register<TNItemSourceSetUIPackage>();
    Register<TNItemDestSetUIPackage>();
    Register<TMongoCollectionSourceUIPackage>();
    Register<TMongoQuerySourceUIPackage>();
    Register<TMongoCollectionsChoiceUIPackage>();
    Register<TTableDestUIPackage>();
    Register<TSchemaContainUIPackage>();
    Register<TFieldMapUIPackage>();
    Register<TItemMapUIPackage>();
    Register<TNullItemMapUIPackage>();
    // Controllers.
    Register<T1ItemSourceSetController>();
    Register<TNItemSourceSetController>();
    Register<T1ItemDestSetController>();
    Register<TNItemDestSetController>();
    Register<TMongoCollectionSourceController>();
    Register<TMongoQuerySourceController>();
    Register<TMongoCollectionsChoiceController>();
    Register<TTableDestController>();
    Register<TSchemaContainController>();
    Register<TTableFieldMapController>();
    Register<TNToNItemMapController>();
    Register<TNullItemMapController>();
    Register<TNullFieldMapController>();
    Register<TNullPreviewController>();
}
