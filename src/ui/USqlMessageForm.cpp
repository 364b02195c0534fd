/*
 * A dialog shows an outcome message, red for a failure and black otherwise, above a read-only SQL
 * editor; Close accepts the dialog.
 */
#include "ui/USqlMessageForm.h"

#include "ui/UQueryEditor.h"
#include "ui/ui_USqlMessageForm.h"

#include <Qsci/qsciscintilla.h>

TSqlMessageForm::TSqlMessageForm(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TSqlMessageForm>())
{
    FUi->setupUi(this);
    SetUpQueryEditor(FUi->edtSql, TEditorLanguage::Sql, true);
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetMessage(const QString &text, bool failed)
{
    // FFailed keeps the state that MessageIsRed reports, apart from the style sheet.
    FFailed = failed;
    FUi->txtMessage->setText(text);
    FUi->txtMessage->setStyleSheet(failed ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

void TSqlMessageForm::SetSql(const QString &sql)
{
    // The editor is read-only, so it is unlocked for setText and then locked again.
    FUi->edtSql->setReadOnly(false);
    FUi->edtSql->setText(sql);
    FUi->edtSql->setReadOnly(true);
}

QString TSqlMessageForm::Message() const { return FUi->txtMessage->text(); }

QString TSqlMessageForm::Sql() const { return FUi->edtSql->text(); }
