#pragma once

class QsciScintilla;

enum class TEditorLanguage { Sql, JavaScript, PlainText };

// The look the query windows' editors share: 13-pixel "Courier New", line
// numbers, the language's colouring, and the popup Cut, Copy, Paste, Undo
// and Select All.
void SetUpQueryEditor(QsciScintilla *editor, TEditorLanguage language, bool readOnly = false);
void SetEditorWordWrap(QsciScintilla *editor, bool wrap);
