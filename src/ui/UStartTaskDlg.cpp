/*
 * Keeps the "show the start dialog" flag, names the settings key of each kind's recent session
 * files, and builds the start dialog. The flag is read from the settings store once and cached in
 * a function-local optional until ReadShowLaunchDialog clears it; SetShowLaunchDialog updates the
 * cache and the store together. The dialog wires the wizard links, one split button per conversion
 * kind with a menu of its recent files, and the checkbox that writes the flag. Each choice closes
 * the dialog before it runs.
 */
#include "ui/UStartTaskDlg.h"

#include "platform/USettingsStore.h"
#include "ui/ui_UStartTaskDlg.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {
const QString kProductKey = QStringLiteral("Software\\Brindlex\\Quillmere");

std::optional<bool> &LaunchFlag()
{
    static std::optional<bool> flag;
    return flag;
}

// Both tables are indexed by TConvertKind value and must keep its order.
const char *const kSessionNames[kConvertKindCount] = {"btnSessCollectionToTable", "btnSessQueryToTable",
                                                      "btnSessCollectionsToTables", "btnSessCollectionsToTable"};
const char *const kSessionCaptions[kConvertKindCount] = {"Import From Collection", "Import From Query",
                                                         "Import All Collections", "Import Similar Collections"};
} // namespace

QString RecentSessionsKey(TConvertKind kind)
{
    static const char *const names[kConvertKindCount] = {"CollectionToTableSessions", "QueryToTableSessions",
                                                         "CollectionsToTablesSessions",
                                                         "SimilarCollectionsToTableSessions"};
    // The kind's value indexes the name table, which is joined to the product key with a
    // backslash.
    return kProductKey + u'\\' + QLatin1String(names[static_cast<int>(kind)]);
}

void ReadShowLaunchDialog()
{
    LaunchFlag().reset();
    ShowLaunchDialog();
}

bool ShowLaunchDialog()
{
    // An empty optional means the value has not been read yet.
    if (!LaunchFlag()) {
        const QString value = TSettingsStore(kProductKey).ReadString(QStringLiteral("NotShowLaunch")).trimmed();
        // Only a value that says "do not show" hides it; anything else shows it.
        const bool notShow = value == QLatin1String("-1") || value == QLatin1String("1") ||
                             value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        LaunchFlag() = !notShow;
    }
    return *LaunchFlag();
}

void SetShowLaunchDialog(bool show)
{
    LaunchFlag() = show;
    TSettingsStore(kProductKey).WriteString(QStringLiteral("NotShowLaunch"), show ? QStringLiteral("0") : QStringLiteral("-1"));
}

TStartTaskDlg::TStartTaskDlg(const QList<QAction *> &wizards, const QList<QAction *> &sessions,
                             std::function<void(TConvertKind, const QString &)> openSession, QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TStartTaskDlg>())
{
    FUi->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    const QList<QCommandLinkButton *> links = {FUi->lblWizCollectionToTable, FUi->lblWizQueryToTable,
                                               FUi->lblWizCollectionsToTables, FUi->lblWizCollectionsToTable};
    // Only as many links are wired as there are wizard actions, up to four; the rest stay
    // unconnected.
    for (int i = 0; i < kConvertKindCount && i < wizards.size(); ++i) {
        QAction *action = wizards[i];
        connect(links[i], &QCommandLinkButton::clicked, this, [this, action] { Choose([action] { action->trigger(); }); });
    }
    for (int i = 0; i < kConvertKindCount; ++i) {
        const auto kind = static_cast<TConvertKind>(i);
        auto *button = new QToolButton(FUi->gbSession);
        button->setObjectName(QLatin1String(kSessionNames[i]));
        button->setText(QLatin1String(kSessionCaptions[i]));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *menu = new QMenu(button);
        // Each menu entry opens that kind's recent file through openSession; an empty list leaves
        // the menu empty.
        for (const QString &file : TRecentList(RecentSessionsKey(kind)).Items()) {
            QAction *item = menu->addAction(file);
            connect(item, &QAction::triggered, this,
                    [this, kind, file, openSession] { Choose([kind, file, openSession] { openSession(kind, file); }); });
        }
        button->setMenu(menu);
        if (i < sessions.size()) {
            QAction *action = sessions[i];
            connect(button, &QToolButton::clicked, this, [this, action] { Choose([action] { action->trigger(); }); });
        }
        FUi->gbSession->layout()->addWidget(button);
        FSessionButtons << button;
    }
    // The checkbox shows the inverse of the flag, and clicking it writes the setting at once.
    FUi->chkNotShow->setChecked(!ShowLaunchDialog());
    connect(FUi->chkNotShow, &QCheckBox::clicked, this, [](bool checked) { SetShowLaunchDialog(!checked); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

void TStartTaskDlg::Choose(const std::function<void()> &choice)
{
    // The dialog is accepted first, so it is already closed when the chosen action runs.
    accept();
    choice();
}
