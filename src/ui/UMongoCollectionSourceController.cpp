/*
 * Supplies the MongoDB collection source page of the conversion wizard and two helpers that run
 * shell queries on the MongoDB connection. The UI package looks up the page's controls by name;
 * the view fills the collection drop-down and previews the chosen collection's first ten
 * documents; the controller copies between the view and TMongoCollectionSourceOptions.
 * LoadOptionsToView pushes saved options into the controls, and SaveViewToOptions writes them back
 * and reloads the source's columns when the collection changed. FieldsBeyondColumns samples
 * documents and reports top-level fields that the discovered columns lack.
 */
#include "ui/UMongoCollectionSourceController.h"

#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoQuerySourceOptions.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoObjectFactory.h"
#include "mongo/UMongoUtil.h"
#include "platform/UExceptions.h"
#include "ui/UDialogService.h"
#include "ui/UWaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>

namespace {
// Same guard as elsewhere: a missing factory becomes an Exception.
TMongoObjectFactory &Mongo()
{
    TMongoObjectFactory *factory = MongoObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The MongoDB object factory is not created."));
    return *factory;
}
} // namespace

bool ShowShellQuery(const QString &text, int maxCount, int limit, QPlainTextEdit *memo, QLabel *rowsLabel)
{
    const TWaitCursor wait;
    QStringList lines;
    int count = 0;
    try {
        // maxCount is passed through as is; Preview passes 0 and relies on the .limit in the text
        // to bound the rows.
        count = ExecuteShellQuery(Mongo().GetConnection().Wire(), text, lines, maxCount);
    } catch (const Exception &e) {
        memo->setPlainText(e.Message());
        rowsLabel->clear();
        // Only Exception is caught here; the message stays visible in the memo.
        return false;
    }
    memo->setPlainText(lines.join(u'\n'));
    memo->verticalScrollBar()->setValue(0);
    memo->moveCursor(QTextCursor::Start);
    // With limit 10, a count of 10 gives "First 10 Records" and a count of 7 gives "7 Records".
    rowsLabel->setText(count == limit ? QStringLiteral("First ") + QString::number(count) + QStringLiteral(" Records")
                                      : QString::number(count) + QStringLiteral(" Records"));
    return true;
}

QStringList FieldsBeyondColumns(const TSourceOptions &source)
{
    QString text;
    int maxCount = 0;
    // A collection source samples through .limit(10) in its text; a query source runs its own
    // text, capped at 10 by maxCount. Any other source leaves the text empty and returns an empty
    // list.
    if (const auto *collection = dynamic_cast<const TMongoCollectionSourceOptions *>(&source))
        text = QStringLiteral("db.") + collection->Collection.trimmed() + QStringLiteral(".find().limit(10)");
    else if (const auto *query = dynamic_cast<const TMongoQuerySourceOptions *>(&source)) {
        text = query->Query;
        maxCount = 10;
    }
    if (text.trimmed().isEmpty())
        return {};
    QStringList documents;
    try {
        ExecuteShellQuery(Mongo().GetConnection().Wire(), text, documents, maxCount);
    } catch (const Exception &) {
        return {};
    }
    // Each document is indented JSON: its own members are the named lines
    // of the smallest indentation.
    static const QRegularExpression member(QStringLiteral("^(\\s+)\"((?:[^\"\\\\]|\\\\.)*)\"\\s*:"));
    QStringList extra;
    for (const QString &document : documents) {
        qsizetype top = -1;
        QStringList names;
        for (const QString &line : document.split(u'\n')) {
            const QRegularExpressionMatch match = member.match(line);
            if (!match.hasMatch())
                continue;
            const qsizetype indent = match.capturedLength(1);
            // A smaller indentation means the outermost level has been found, so names gathered at
            // deeper levels are discarded. For lines indented 4, 2, 4 and 2, only the two keys at
            // indent 2 are kept.
            if (top < 0 || indent < top) {
                top = indent;
                names.clear();
            }
            if (indent == top)
                names << match.captured(2);
        }
        // Names are kept in first-seen order across documents, each at most once.
        for (const QString &name : names)
            if (name != QLatin1String("_id") && !source.OriginColumns.contains(name) && !extra.contains(name))
                extra << name;
    }
    return extra;
}

void TMongoCollectionSourceUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    lblSourceCollection = FindControl<QLabel>(form, QStringLiteral("lblSourceCollection"), "TLabel");
    cbbSourceCollection = FindControl<QComboBox>(form, QStringLiteral("cbbSourceCollection"), "TComboBox");
    chkIncludeMongoID = FindControl<QCheckBox>(form, QStringLiteral("chkIncludeMongoID"), "TCheckBox");
    lblRows = FindControl<QLabel>(form, QStringLiteral("lblRows"), "TLabel");
    memJson = FindControl<QPlainTextEdit>(form, QStringLiteral("memJson"), "TMemo");
}

TMongoCollectionSourceView::TMongoCollectionSourceView(TMongoCollectionSourceUIPackage &package) : FPackage(package)
{
    FPackage.cbbSourceCollection->clear();
    // The drop-down is filled and cleared to no selection before the signals are connected, so
    // filling it triggers no preview or change event.
    FPackage.cbbSourceCollection->addItems(Mongo().GetDictionary().GetCollectionNames());
    FPackage.cbbSourceCollection->setCurrentIndex(-1);
    connect(FPackage.cbbSourceCollection, &QComboBox::currentIndexChanged, this, [this] {
        Preview();
        DoChange();
    });
    connect(FPackage.chkIncludeMongoID, &QCheckBox::toggled, this, [this] { DoChange(); });
    RegisterEvent(FPackage.cbbSourceCollection, QStringLiteral("OnChange"));
    RegisterEvent(FPackage.chkIncludeMongoID, QStringLiteral("OnClick"));
}

QString TMongoCollectionSourceView::Collection() const { return FPackage.cbbSourceCollection->currentText(); }

bool TMongoCollectionSourceView::SelectCollection(const QString &name)
{
    // MatchFixedString matches the whole text ignoring case; a miss gives -1, which clears the
    // selection.
    const int index = FPackage.cbbSourceCollection->findText(name, Qt::MatchFixedString);
    FPackage.cbbSourceCollection->setCurrentIndex(index);
    return index >= 0;
}

void TMongoCollectionSourceView::Preview()
{
    const QString name = Collection();
    if (name.isEmpty()) {
        FPackage.memJson->clear();
        FPackage.lblRows->clear();
        return;
    }
    const int limit = 10;
    ShowShellQuery(QStringLiteral("db.") + name + QStringLiteral(".find().limit(") + QString::number(limit) +
                       u')',
                   0, limit, FPackage.memJson, FPackage.lblRows);
}

bool TMongoCollectionSourceView::Validate()
{
    // A name made only of whitespace counts as empty.
    if (!Collection().trimmed().isEmpty())
        return true;
    TDialogService::Information(FPackage.cbbSourceCollection->window(), QStringLiteral("choice or input collection name"));
    FPackage.cbbSourceCollection->setFocus();
    return false;
}

void TMongoCollectionSourceController::SetOptions(TDataConvertModel *options)
{
    TSourceController::SetOptions(options);
    // FSource points into the options object passed in; the controller does not own it.
    FSource = CastPart<TMongoCollectionSourceOptions>(options, "TSourceOptions", "TMongoCollectionSourceOptions");
}

void TMongoCollectionSourceController::InitUI()
{
    auto *package = CastPart<TMongoCollectionSourceUIPackage>(UIPackage(), "TPartUIPackage",
                                                              "TMongoCollectionSourceUIPackage");
    SetView(std::make_unique<TMongoCollectionSourceView>(*package));
}

TMongoCollectionSourceView &TMongoCollectionSourceController::CollectionView() const
{
    return static_cast<TMongoCollectionSourceView &>(*View());
}

void TMongoCollectionSourceController::LoadOptionsToView()
{
    TMongoCollectionSourceView &view = CollectionView();
    auto *package = static_cast<TMongoCollectionSourceUIPackage *>(UIPackage());
    const TViewEventsOff off(&view);
    // The preview runs only for a listed name; an unlisted non-empty name is reported, and an
    // empty one is passed over silently.
    if (view.SelectCollection(FSource->Collection))
        view.Preview();
    else if (!FSource->Collection.isEmpty())
        TDialogService::Information(package->cbbSourceCollection->window(),
                                    QStringLiteral("Source Collection: \"") + FSource->Collection +
                                        QStringLiteral("\" not exists."));
    package->chkIncludeMongoID->setChecked(FSource->IncludeMongoID);
}

void TMongoCollectionSourceController::SaveViewToOptions()
{
    auto *package = static_cast<TMongoCollectionSourceUIPackage *>(UIPackage());
    const QString name = CollectionView().Collection();
    const bool includeId = package->chkIncludeMongoID->isChecked();
    // A change of either the collection or the _id flag counts as changed.
    const bool changed = name != FSource->Collection || includeId != FSource->IncludeMongoID;
    FSource->SetCollection(name);
    FSource->IncludeMongoID = includeId;
    // The destination page and the field map work on the columns of the
    // collection's sample.
    if (!name.isEmpty() && (changed || FSource->OriginColumns.isEmpty()))
        FSource->AfterLoad();
}
