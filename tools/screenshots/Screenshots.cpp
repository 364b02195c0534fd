// Renders every window and dialog of the window application to PNG files,
// offscreen, for the user guide. Usage: qm_screenshots <output folder>.
// With the peers' settings in the environment (QM_MONGO_PORT and QM_PG_*, as
// scripts/peers.sh exports them) it logs on and also renders the main window
// with both trees filled.

#include "SessionScenes.h"
#include "TaskScreenshots.h"
#include "QueryWindowScenes.h"
#include "app/UApp.h"
#include "app/UQuillmere.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDBLogonForm.h"
#include "ui/UDialogService.h"
#include "ui/UMainForm.h"
#include "ui/UMDIPager.h"
#include "ui/UMongoLogonForm.h"
#include "ui/UQuillmereApplication.h"
#include "ui/UStartTaskDlg.h"
#include "ui/UTabRenameDlg.h"
#include "ui/UVantorelInfoDlg.h"
#include "ui/UVantorelLogonForm.h"
#include "WizardScenes.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {
QString gFolder;

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QPixmap Grab(QWidget *widget)
{
    widget->show();
    Settle();
    return widget->grab();
}

void Save(const QPixmap &picture, const QString &name)
{
    const QString file = gFolder + u'/' + name + QStringLiteral(".png");
    if (!picture.save(file))
        fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        printf("%s\n", qPrintable(file));
}

// The dialog drawn in the middle of its owner, as a user sees it.
QPixmap InFront(const QPixmap &owner, const QPixmap &dialog)
{
    QPixmap picture = owner;
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
    const QPoint at((owner.width() - dialog.width()) / 2, (owner.height() - dialog.height()) / 2);
    painter.setPen(QColor(80, 80, 80));
    painter.drawRect(QRect(at - QPoint(1, 1), dialog.size() + QSize(1, 1)));
    painter.drawPixmap(at, dialog);
    return picture;
}

void SetText(QWidget *page, const char *name, const QString &text)
{
    if (auto *edit = page->findChild<QLineEdit *>(QLatin1String(name)))
        edit->setText(text);
    else if (auto *combo = page->findChild<QComboBox *>(QLatin1String(name)))
        combo->setEditText(text);
}

// Fills both pages from the peers' settings and connects; false when the
// peers are not there.
bool LogOn(TVantorelLogonForm &logon)
{
    const QString mongoPort = qEnvironmentVariable("QM_MONGO_PORT");
    if (mongoPort.isEmpty() || qEnvironmentVariableIsEmpty("QM_PG_PORT"))
        return false;
    try {
        QWidget *mongo = logon.MongoPage();
        SetText(mongo, "edServer", QStringLiteral("127.0.0.1"));
        SetText(mongo, "edtPort", mongoPort);
        SetText(mongo, "cbbDatabase", QStringLiteral("shop"));
        logon.MongoPage()->Connect();
        logon.SetTargetKind(QStringLiteral("Postgres"));
        QWidget *target = logon.TargetPage();
        SetText(target, "edtServer", qEnvironmentVariable("QM_PG_HOST"));
        SetText(target, "edtPort", qEnvironmentVariable("QM_PG_PORT"));
        SetText(target, "edtDatabase", qEnvironmentVariable("QM_PG_DATABASE"));
        SetText(target, "edtUsername", qEnvironmentVariable("QM_PG_USER"));
        SetText(target, "edtPassword", qEnvironmentVariable("QM_PG_PASSWORD"));
        logon.TargetPage()->Connect();
    } catch (const std::exception &e) {
        fprintf(stderr, "logon for the pictures failed: %s\n", e.what());
        return false;
    }
    return logon.BothConnected();
}

void Render()
{
    TMainForm form;
    form.resize(952, 670);
    // The window's own logon and start dialogs are rendered by hand below.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    TVantorelLogonForm &logon = *form.LogonForm();
    // Shown, the window opens its logon dialog modally; that first one is
    // cancelled (the dialog is drawn on its own below).
    QTimer cancelLogon;
    QObject::connect(&cancelLogon, &QTimer::timeout, [&logon, &cancelLogon] {
        if (QApplication::activeModalWidget() == &logon) {
            logon.reject();
            cancelLogon.stop();
        }
    });
    cancelLogon.start(10);
    const QPixmap mainOff = Grab(&form);
    while (cancelLogon.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Save(mainOff, QStringLiteral("main-window-logged-off"));

    logon.adjustSize();
    const QPixmap mongoPage = Grab(&logon);
    Save(mongoPage, QStringLiteral("logon-mongodb"));
    Save(InFront(mainOff, mongoPage), QStringLiteral("first-start"));
    auto *pages = logon.findChild<QTabWidget *>(QStringLiteral("pgLogon"));
    pages->setCurrentIndex(1);
    logon.SetTargetKind(QStringLiteral("Oracle"));
    Save(Grab(&logon), QStringLiteral("logon-oracle"));
    logon.SetTargetKind(QStringLiteral("Postgres"));
    Save(Grab(&logon), QStringLiteral("logon-postgresql"));
    pages->setCurrentIndex(0);
    logon.hide();

    const bool loggedOn = LogOn(logon);
    if (loggedOn) {
        // Logon() shows the dialog modally; it is already connected, so it is
        // closed with "Ok" as soon as it opens.
        QTimer::singleShot(0, [&logon] { logon.findChild<QPushButton *>(QStringLiteral("btConnect"))->click(); });
        form.Logon();
        form.findChild<QTabWidget *>(QStringLiteral("pgDBs"))->setCurrentIndex(0);
        Save(Grab(&form), QStringLiteral("main-window-source"));
        form.findChild<QTabWidget *>(QStringLiteral("pgDBs"))->setCurrentIndex(1);
        auto *schemas = form.findChild<QComboBox *>(QStringLiteral("cbbTargetSchema"));
        const int shop = schemas->findText(QStringLiteral("shop"));
        if (shop >= 0) {
            schemas->setCurrentIndex(shop);
            emit schemas->activated(shop);
        }
        Save(Grab(&form), QStringLiteral("main-window-target"));
        RenderWizardScenes(gFolder);
    }

    TStartTaskDlg start(form.ConvertActions(), form.SessionActions(), [](TConvertKind, const QString &) {}, &form);
    Save(Grab(&start), QStringLiteral("start-dialog"));
    start.hide();

    TTabRenameDlg rename(&form);
    rename.findChild<QLabel *>(QStringLiteral("lblCurrentName"))->setText(QStringLiteral("Current Tab name:  Query"));
    rename.findChild<QLineEdit *>(QStringLiteral("edtNewName"))->setText(QStringLiteral("Orders of May"));
    Save(Grab(&rename), QStringLiteral("rename-tab"));
    rename.hide();

    TVantorelInfoDlg info(&form);
    Save(Grab(&info), QStringLiteral("database-information"));
    info.hide();

    RenderTaskScenes(&form, [](QWidget *window, const QString &name) { Save(Grab(window), name); });
    RenderQueryWindowScenes(&form, loggedOn, Save);
    RenderSessionScenes(&form, loggedOn, [](QWidget *window, const QString &name) { Save(Grab(window), name); });
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: qm_screenshots <output folder>\n");
        return 2;
    }
    // Pictures must not show the settings of whoever runs the tool.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setvbuf(stdout, nullptr, _IONBF, 0);
    TQuillmereApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    gFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gFolder);
    // No message box may wait for a person here.
    TDialogService::SetAnswerer([](const TDialogRequest &request) {
        fprintf(stderr, "%s\n", qPrintable(request.Text));
        return TDialogAnswer{};
    });
    if (!TQuillmere::Instance(QStringLiteral("quillmere"), {}))
        return 1;
    int status = 0;
    try {
        Render();
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    TApp::FreeInstance();
    return status;
}
