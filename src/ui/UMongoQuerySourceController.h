/*
 * Declares the MongoDB query source step: a package holding the form's controls (query editor, a
 * checkbox, a show-data button, a row label and a data text box), a view over that package that
 * runs the editor's query and validates, and a controller that moves the source options between
 * that view and its options object.
 */
#pragma once

#include "ui/UDataConvertView.h"
#include "ui/USourceSetController.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QsciScintilla;
class TMongoQuerySourceOptions;

class TMongoQuerySourceUIPackage : public TPartUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoQuerySourceUIPackage"); }
    void BindForm(QWidget *form) override;

    QsciScintilla *edtQuery = nullptr;
    QCheckBox *chkIncludeMongoID = nullptr;
    QPushButton *btnShowData = nullptr;
    QLabel *lblRows = nullptr;
    QPlainTextEdit *memData = nullptr;
};

class TMongoQuerySourceView : public TDataConvertView
{
    Q_OBJECT
public:
    explicit TMongoQuerySourceView(TMongoQuerySourceUIPackage &package);

    // "Run Query": up to ten documents of the editor's query.
    void RunQuery();
    bool Validate() override;

private:
    // Held by reference, so the package must outlive the view.
    TMongoQuerySourceUIPackage &FPackage;
};

class TMongoQuerySourceController : public TSourceController
{
public:
    QString ClassName() const override { return QStringLiteral("TMongoQuerySourceController"); }
    void SetOptions(TDataConvertModel *options) override;
    void InitUI() override;
    void LoadOptionsToView() override;
    void SaveViewToOptions() override;

private:
    TMongoQuerySourceOptions *FSource = nullptr;
};
