/*
 * Routes every message box, question, input box, file dialog and link opening through Ask, which
 * hands the request to an installed answerer or shows the matching Qt dialog. The public helpers
 * fill in a TDialogRequest with defaults such as the caption, then post-process the answer, for
 * example by adding a default extension to a chosen file name. The answerer lives in one
 * function-local static, so it applies to every caller until SetAnswerer replaces or empties it.
 */
#include "ui/UDialogService.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {
TDialogService::TAnswerer &Answerer()
{
    // The answerer is built on first call and shared by all callers.
    static TDialogService::TAnswerer answerer;
    return answerer;
}

QString CaptionOr(const QString &caption)
{
    // An empty caption becomes the fixed application caption.
    return caption.isEmpty() ? QStringLiteral("Quillmere") : caption;
}
} // namespace

void TDialogService::SetAnswerer(TAnswerer answerer) { Answerer() = std::move(answerer); }

TDialogAnswer TDialogService::Ask(const TDialogRequest &request)
{
    // A non-empty answerer answers every kind of request, and no dialog is shown.
    if (Answerer())
        return Answerer()(request);
    TDialogAnswer answer;
    switch (request.Kind) {
    case TDialogKind::Information:
        QMessageBox::information(request.Parent, request.Caption, request.Text);
        answer.Accepted = true;
        break;
    case TDialogKind::Warning:
        QMessageBox::warning(request.Parent, request.Caption, request.Text);
        answer.Accepted = true;
        break;
    case TDialogKind::Error:
        QMessageBox::critical(request.Parent, request.Caption, request.Text);
        answer.Accepted = true;
        break;
    case TDialogKind::Confirm:
        // Cancel is the default button, so pressing Enter without choosing does not confirm.
        answer.Accepted = QMessageBox::question(request.Parent, request.Caption, request.Text,
                                                QMessageBox::Ok | QMessageBox::Cancel,
                                                QMessageBox::Cancel) == QMessageBox::Ok;
        break;
    case TDialogKind::Question:
        answer.Accepted = QMessageBox::question(request.Parent, request.Caption, request.Text,
                                                QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::No) == QMessageBox::Yes;
        break;
    case TDialogKind::SaveFile:
        // Text carries the starting file name here; an empty result means the dialog was
        // cancelled.
        answer.Value = QFileDialog::getSaveFileName(request.Parent, request.Caption, request.Text,
                                                    QtFilter(request.Value));
        answer.Accepted = !answer.Value.isEmpty();
        break;
    case TDialogKind::Input: {
        bool ok = false;
        answer.Value = QInputDialog::getText(request.Parent, request.Caption, request.Text, QLineEdit::Normal,
                                             request.Value, &ok);
        answer.Accepted = ok;
        break;
    }
    case TDialogKind::OpenFile:
        answer.Value = QFileDialog::getOpenFileName(request.Parent, request.Caption, QString(),
                                                    QtFilter(request.Value));
        answer.Accepted = !answer.Value.isEmpty();
        break;
    case TDialogKind::OpenUrl:
        // Accepted only tells whether the system could open the address.
        answer.Accepted = QDesktopServices::openUrl(QUrl(request.Value));
        break;
    }
    return answer;
}

void TDialogService::Information(QWidget *parent, const QString &text, const QString &caption)
{
    Ask({TDialogKind::Information, CaptionOr(caption), text, {}, parent});
}

void TDialogService::Warning(QWidget *parent, const QString &text, const QString &caption)
{
    Ask({TDialogKind::Warning, CaptionOr(caption), text, {}, parent});
}

void TDialogService::Error(QWidget *parent, const QString &text, const QString &caption)
{
    Ask({TDialogKind::Error, CaptionOr(caption), text, {}, parent});
}

bool TDialogService::Confirm(QWidget *parent, const QString &text, const QString &caption)
{
    // Confirm and Question default to the caption "Confirm" rather than the application caption.
    return Ask({TDialogKind::Confirm, caption.isEmpty() ? QStringLiteral("Confirm") : caption, text, {}, parent})
        .Accepted;
}

bool TDialogService::Question(QWidget *parent, const QString &text, const QString &caption)
{
    return Ask({TDialogKind::Question, caption.isEmpty() ? QStringLiteral("Confirm") : caption, text, {}, parent})
        .Accepted;
}

TDialogAnswer TDialogService::Input(QWidget *parent, const QString &caption, const QString &label,
                                    const QString &value)
{
    return Ask({TDialogKind::Input, CaptionOr(caption), label, value, parent});
}

QString TDialogService::OpenFile(QWidget *parent, const QString &filter, const QString &defaultExtension)
{
    const TDialogAnswer answer = Ask({TDialogKind::OpenFile, QStringLiteral("Open"), {}, filter, parent});
    // A cancelled or empty answer gives an empty name, without any extension added.
    if (!answer.Accepted || answer.Value.isEmpty())
        return {};
    return WithDefaultExtension(answer.Value, defaultExtension);
}

QString TDialogService::SaveFile(QWidget *parent, const QString &fileName, const QString &filter,
                                 const QString &defaultExtension)
{
    const TDialogAnswer answer = Ask({TDialogKind::SaveFile, QStringLiteral("Save As"), fileName, filter, parent});
    if (!answer.Accepted || answer.Value.isEmpty())
        return {};
    return WithDefaultExtension(answer.Value, defaultExtension);
}

void TDialogService::OpenUrl(const QUrl &url)
{
    Ask({TDialogKind::OpenUrl, {}, {}, url.toString(), nullptr});
}

void TDialogService::OpenTextFile(const QString &fileName)
{
    // The local path becomes a file URL. The "Edit" caption is seen only by an answerer, since the
    // real OpenUrl branch shows no window.
    Ask({TDialogKind::OpenUrl, QStringLiteral("Edit"), {}, QUrl::fromLocalFile(fileName).toString(), nullptr});
}

QString TDialogService::WithDefaultExtension(const QString &fileName, const QString &defaultExtension)
{
    // Example: ("report", "csv") gives "report.csv", while "report.txt", or an empty default
    // extension, returns the name unchanged.
    if (defaultExtension.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + defaultExtension;
}

QString TDialogService::QtFilter(const QString &filter)
{
    // "Description (*.ext)|*.ext|Other (*.o)|*.o": every odd part is a label
    // that already carries its pattern.
    const QStringList parts = filter.split(u'|');
    QStringList labels;
    // Example: "Text (*.txt)|*.txt|All (*.*)|*.*" splits into four parts, and indexes 0 and 2 give
    // "Text (*.txt);;All (*.*)". An empty filter gives an empty string.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        labels << parts[i];
    return labels.join(QStringLiteral(";;"));
}
