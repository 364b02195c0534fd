#!/usr/bin/env node
// Checks the syntax of Oracle statements with the PL/SQL grammar of
// antlr4ts-sql, a parser that shares no code with Quillmere.
//
// Long-lived mode (no arguments): one JSON request per line on stdin,
//   {"sql": "<one statement as the server gets it>"}
// and one JSON answer per line on stdout, in the same order:
//   {"ok": true}  or  {"ok": false, "error": "<line>:<col> <message>"}
// An "id" in the request comes back in the answer.
//
// One-shot mode: `oracle-syntax.js FILE...` checks each file as a script of
// statements ended by ";" and prints one line per error; exits 1 on any.
'use strict';

const readline = require('readline');
const fs = require('fs');
const {
    ANTLRInputStream, CaseChangingStream, CommonTokenStream, PlSqlLexer, PlSQLGrammar,
} = require('antlr4ts-sql');

const { PlSqlParser } = PlSQLGrammar;

// The grammar reads keywords upper-cased. The package's own case-folding
// stream passes its arguments on wrongly when asked for a stretch of text,
// which leaves the tokens of a message empty; this one asks correctly.
class UpperCaseStream extends CaseChangingStream {
    constructor(text) {
        super(new ANTLRInputStream(text), true);
    }

    getText(interval) {
        return this._stream.getText(interval);
    }
}

// Units whose text ends with "END;" of their own: for them the ";" is part
// of the statement. Any other statement sent to the server with a trailing
// ";" fails there (ORA-00911).
const PLSQL_UNITS = new Set([
    'anonymous_block',
    'create_function_body',
    'create_procedure_body',
    'create_package',
    'create_package_body',
    'create_trigger',
    'create_type',
]);

// Of those, the ones whose text must end with "END;".
const PLSQL_BLOCKS = new Set([
    'anonymous_block',
    'create_function_body',
    'create_procedure_body',
    'create_package_body',
    'create_trigger',
]);

// Collects the errors of the lexer and the parser instead of printing them.
class ErrorCollector {
    constructor() {
        this.errors = [];
    }

    syntaxError(recognizer, offendingSymbol, line, charPositionInLine, msg) {
        let message = String(msg);
        // The expected-token sets of this grammar run to thousands of names.
        message = message.replace(/expecting \{([^}]*)\}/, (whole, list) => {
            const items = list.split(', ');
            return items.length > 8 ? `expecting one of ${items.length} tokens` : whole;
        });
        this.errors.push(`${line}:${charPositionInLine} ${message}`);
    }
}

// The statement's rule name below unit_statement, e.g. "create_table".
function unitKind(unit) {
    const child = unit.children && unit.children[0];
    if (!child || typeof child.ruleIndex !== 'number')
        return '';
    return PlSqlParser.ruleNames[child.ruleIndex];
}

function lineColOf(text, offset) {
    const before = text.substring(0, offset);
    const line = before.split('\n').length;
    const col = offset - (before.lastIndexOf('\n') + 1);
    return `${line}:${col}`;
}

function parse(text) {
    const collector = new ErrorCollector();
    const lexer = new PlSqlLexer(new UpperCaseStream(text));
    lexer.removeErrorListeners();
    lexer.addErrorListener(collector);
    const parser = new PlSqlParser(new CommonTokenStream(lexer));
    parser.removeErrorListeners();
    parser.addErrorListener(collector);
    const tree = parser.sql_script();
    return { tree, errors: collector.errors };
}

// The grammar's ALTER SESSION SET takes one parameter whose value is a name,
// where Oracle takes one or more "name = value" pairs whose values may be
// literals: ALTER SESSION SET NLS_DATE_FORMAT='YYYY-MM-DD' NLS_NUMERIC_CHARACTERS='.,'
// Such a statement is checked as one ALTER SESSION SET per pair, each value
// given to the grammar as a name. Returns null for any other statement, and
// for one whose settings are not all such pairs: the grammar sees it as it is.
function alterSessionSettings(text) {
    const head = /^\s*alter\s+session\s+set\s+/i.exec(text);
    if (!head)
        return null;
    const pair = /^\s*([A-Za-z][A-Za-z0-9_$#]*)\s*=\s*('(?:[^']|'')*'|[+-]?[0-9][0-9.]*|[A-Za-z][A-Za-z0-9_$#]*)(?=\s|$)/;
    const statements = [];
    let rest = text.substring(head[0].length);
    while (rest.trim() !== '') {
        const match = pair.exec(rest);
        if (!match)
            return null;
        const value = /^[A-Za-z]/.test(match[2]) ? match[2] : 'qm_value';
        statements.push(`ALTER SESSION SET ${match[1]} = ${value}`);
        rest = rest.substring(match[0].length);
    }
    return statements.length > 0 ? statements : null;
}

// Checks one statement; returns null when it is valid, else the error.
function checkStatement(sql) {
    if (typeof sql !== 'string')
        return 'request without a "sql" text';
    const text = sql.replace(/\s+$/, '');
    if (text.trim() === '')
        return 'empty statement';
    const settings = alterSessionSettings(text);
    if (settings) {
        for (const setting of settings) {
            const error = checkOne(setting);
            if (error)
                return `${error} (in the setting "${setting}")`;
        }
        return null;
    }
    return checkOne(text);
}

function checkOne(text) {
    // The grammar's DDL rules (CREATE TABLE, CREATE INDEX, DROP, TRUNCATE...)
    // end with ";"; queries and DML take it as an optional separator. A
    // statement without one gets it here.
    const terminated = text.endsWith(';');
    // After a "--" on the last line it goes on a line of its own, so that a
    // closing line comment cannot hide it.
    const terminator = /--[^\n]*$/.test(text) ? '\n;' : ';';
    const { tree, errors } = parse(terminated ? text : text + terminator);
    if (errors.length > 0)
        return errors.slice(0, 3).join('; ');
    // The script rule takes any number of statements: a request holds one.
    const units = (tree.children || []).filter(c => typeof c.ruleIndex === 'number');
    if (units.length !== 1) {
        const second = units[1];
        const where = second && second.start ? lineColOf(text, second.start.startIndex) : '1:0';
        return units.length === 0 ? 'no statement' : `${where} more than one statement`;
    }
    if (units[0].ruleIndex !== PlSqlParser.RULE_unit_statement)
        return `1:0 not an SQL statement (${PlSqlParser.ruleNames[units[0].ruleIndex]})`;
    const kind = unitKind(units[0]);
    if (terminated && !PLSQL_UNITS.has(kind))
        return `${lineColOf(text, text.length - 1)} a trailing ';' ends a ${kind || 'statement'} only in a script`;
    if (!terminated && PLSQL_BLOCKS.has(kind))
        return `${lineColOf(text, text.length)} a PL/SQL block ends with "END;"`;
    return null;
}

function checkScript(fileName) {
    const text = fs.readFileSync(fileName, 'utf8');
    return parse(text).errors.map(e => `${fileName}:${e}`);
}

function serve() {
    const cache = new Map();
    const input = readline.createInterface({ input: process.stdin, crlfDelay: Infinity, terminal: false });
    input.on('line', line => {
        if (line.trim() === '')
            return;
        let answer;
        try {
            const request = JSON.parse(line);
            let error = cache.get(request.sql);
            if (error === undefined) {
                error = checkStatement(request.sql);
                if (typeof request.sql === 'string')
                    cache.set(request.sql, error);
            }
            answer = error === null ? { ok: true } : { ok: false, error };
            if (request.id !== undefined)
                answer.id = request.id;
        } catch (e) {
            answer = { ok: false, error: `checker: ${e && e.message ? e.message : e}` };
        }
        process.stdout.write(JSON.stringify(answer) + '\n');
    });
}

function main(args) {
    if (args.length === 0) {
        serve();
        return;
    }
    if (args[0] === '--help' || args[0] === '-h') {
        process.stdout.write('usage: oracle-syntax.js            (JSON lines on stdin)\n'
            + '       oracle-syntax.js FILE...   (scripts, statements ended by ";")\n');
        return;
    }
    let failed = false;
    for (const fileName of args) {
        for (const error of checkScript(fileName)) {
            process.stdout.write(error + '\n');
            failed = true;
        }
    }
    process.exitCode = failed ? 1 : 0;
}

module.exports = { checkStatement };

if (require.main === module)
    main(process.argv.slice(2));
