#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TVantorelLogonForm;
}

class TDBLogonForm;
class TDBObjectFactory;
class TMongoLogonForm;
class TMongoObjectFactory;
class TOracleLogonForm;
class TPostgresLogonForm;

// The combined logon dialog: the MongoDB page and the target page (Oracle or
// PostgreSQL). It succeeds when both connections are open as it closes.
class TVantorelLogonForm : public QDialog
{
    Q_OBJECT
public:
    TVantorelLogonForm(TMongoObjectFactory &mongo, TDBObjectFactory &target, QWidget *parent = nullptr);
    ~TVantorelLogonForm() override;

    // Shows the dialog modally; true when both connections are open.
    bool Execute();
    bool BothConnected() const;

    TMongoLogonForm *MongoPage() const { return FMongoPage; }
    TDBLogonForm *TargetPage() const;
    TOracleLogonForm *OraclePage() const { return FOraclePage; }
    TPostgresLogonForm *PostgresPage() const { return FPostgresPage; }
    // Switches the target page to a kind ("Oracle", "Postgres") while the
    // target is not connected.
    void SetTargetKind(const QString &kind);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OkClick();
    void HelpClick();
    void KindChosen(int index);
    void UpdateTargetCaption();

    std::unique_ptr<Ui::TVantorelLogonForm> FUi;
    TMongoObjectFactory &FMongo;
    TDBObjectFactory &FTarget;
    TMongoLogonForm *FMongoPage;
    TOracleLogonForm *FOraclePage;
    TPostgresLogonForm *FPostgresPage;
};
