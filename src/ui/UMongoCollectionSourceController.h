#pragma once

#include "ui/UDataConvertView.h"
#include "ui/USourceSetController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class TMongoCollectionSourceOptions;

// Runs shell text on the MongoDB connection into a memo (scrolled to the
// top) and sets the rows label: "First 10 Records" when exactly `limit`
// documents came back, else n + " Records". A failure shows the server's
// message in the memo and returns false, so the page stays usable.
bool ShowShellQuery(const QString &text, int maxCount, int limit, QPlainTextEdit *memo, QLabel *rowsLabel);

// The top-level fields of the source's first ten documents that its
// columns (discovered from the first document) lack; "_id" aside. Empty for
// a source that is not MongoDB's or cannot be read.
QStringList FieldsBeyondColumns(const class TSourceOptions &source);

class TMongoCollectionSourceUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoCollectionSourceUIPackage"); }
    void BindForm(QWidget *form) override;

    QLabel *lblSourceCollection = nullptr;
    QComboBox *cbbSourceCollection = nullptr;
    QCheckBox *chkIncludeMongoID = nullptr;
    QLabel *lblRows = nullptr;
    QPlainTextEdit *memJson = nullptr;
};

class TMongoCollectionSourceView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TMongoCollectionSourceView(TMongoCollectionSourceUIPackage &package);

    bool Validate() override;
    // The first ten documents of the chosen collection.
    void Preview();
    // Selects the collection (case ignored); false when it is not listed,
    // which leaves the drop-down empty.
    bool SelectCollection(const QString &name);
    QString Collection() const;

private:
    TMongoCollectionSourceUIPackage &FPackage;
};

class TMongoCollectionSourceController : public TSourceController
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoCollectionSourceController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;

    TMongoCollectionSourceView &CollectionView() const;

private:
    TMongoCollectionSourceOptions *FSource = nullptr;
};
