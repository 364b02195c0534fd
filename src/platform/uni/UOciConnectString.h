#pragma once

#include <QString>

// The connect string the Oracle provider hands to OCIServerAttach:
// - a server written host:port:sid gives a full connect descriptor
//   (DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=host)(PORT=port))(CONNECT_DATA=(SID=sid))),
//   so no tnsnames.ora is needed;
// - an Easy Connect server host[:port]/service (optionally after "//") gives
//   the descriptor with (CONNECT_DATA=(SERVICE_NAME=service)), port 1521
//   when none is given;
// - with direct set, a plain host server, the port (1521 when 0) and the
//   database as SID give the same descriptor;
// - otherwise the server text itself (a tnsnames.ora alias or a longer Easy
//   Connect text), or the database when the server is empty.
// Host, port, SID and service name are checked so that no text can add to the descriptor;
// a bad one raises EUniError.
QString OracleConnectString(const QString &server, int port, const QString &database, bool direct);
