/*
 * Gives a QScintilla editor the look shared by the query windows. The setup picks a lexer for SQL
 * or JavaScript, applies one monospace font everywhere, and adds a five-digit line-number margin.
 * It also installs a context menu whose entries are enabled again each time the menu opens.
 * SetEditorWordWrap switches wrapping afterwards.
 */
#include "ui/UQueryEditor.h"

#include <QMenu>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace {
// 13 pixels at the usual 96 dots per inch; QScintilla sizes its styles in
// points and shows a font sized in pixels at its smallest.
QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    // At 96 dots per inch, 10 points is 10 × 96 / 72 ≈ 13.3 pixels.
    font.setPointSize(10);
    return font;
}
} // namespace

void SetUpQueryEditor(QsciScintilla *editor, TEditorLanguage language, bool readOnly)
{
    const QFont font = EditorFont();
    QsciLexer *lexer = nullptr;
    // PlainText gets no lexer, so only the editor's own font applies.
    if (language == TEditorLanguage::Sql)
        lexer = new QsciLexerSQL(editor);
    else if (language == TEditorLanguage::JavaScript)
        lexer = new QsciLexerJavaScript(editor);
    if (lexer) {
        lexer->setDefaultFont(font);
        // setDefaultFont covers styles without a font of their own. setFont sets every style, so
        // the colouring keeps one face and size.
        lexer->setFont(font);
        editor->setLexer(lexer);
    }
    editor->setFont(font);
    editor->setUtf8(true);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginsFont(font);
    // The margin is sized to the width of "00000", which fits line numbers of up to five digits.
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginLineNumbers(0, true);
    editor->setReadOnly(readOnly);
    editor->setWrapMode(QsciScintilla::WrapNone);

    auto *popup = new QMenu(editor);
    popup->setObjectName(QStringLiteral("pmEditor"));
    QAction *cut = popup->addAction(QStringLiteral("Cut"), editor, &QsciScintilla::cut);
    QAction *copy = popup->addAction(QStringLiteral("Copy"), editor, &QsciScintilla::copy);
    QAction *paste = popup->addAction(QStringLiteral("Paste"), editor, &QsciScintilla::paste);
    popup->addSeparator();
    QAction *undo = popup->addAction(QStringLiteral("Undo"), editor, &QsciScintilla::undo);
    popup->addAction(QStringLiteral("Select All"), editor, [editor] { editor->selectAll(true); });
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda captures the action and menu pointers by value. They belong to the menu, and the
    // menu belongs to the editor, so they live as long as this connection.
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor, [=](const QPoint &at) {
        // States are checked when the menu opens. Cut, Paste and Undo stay disabled while the
        // editor is read-only, and Copy needs a selection.
        const bool writable = !editor->isReadOnly();
        cut->setEnabled(writable && editor->hasSelectedText());
        copy->setEnabled(editor->hasSelectedText());
        paste->setEnabled(writable);
        undo->setEnabled(writable && editor->isUndoAvailable());
        popup->popup(editor->mapToGlobal(at));
    });
}

void SetEditorWordWrap(QsciScintilla *editor, bool wrap)
{
    editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}
