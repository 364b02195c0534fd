"""What the test server does with requests: commands, legacy queries, cursors, users.

Storage, filters, projections, sorting and aggregation are mongomock's; this module
adds the server around them and the behaviour that depends on the emulated version.
"""

import ast
import datetime
import logging
import os
import random
import re
import threading
import time

import bson
from bson.binary import Binary
from bson.code import Code
from bson.int64 import Int64
from bson.objectid import ObjectId
from bson import json_util

import mongomock
from mongomock import filtering, helpers

import scram
import wire

log = logging.getLogger("mongoserver")

# maxWireVersion of each release line.
WIRE_VERSIONS = {
    (2, 4): 0, (2, 6): 2, (3, 0): 3, (3, 2): 4, (3, 4): 5, (3, 6): 6, (4, 0): 7,
    (4, 2): 8, (4, 4): 9, (5, 0): 13, (5, 1): 14, (5, 2): 15, (5, 3): 16, (6, 0): 17,
    (6, 1): 18, (6, 2): 19, (6, 3): 20, (7, 0): 21, (7, 1): 22, (7, 2): 23, (7, 3): 24,
    (8, 0): 25,
}

# Commands that change no stored document (the pre-encoded documents of the
# benchmark mode stay valid across them).
READ_COMMANDS = {"isMaster", "ismaster", "hello", "buildinfo", "buildInfo", "ping", "getnonce",
                 "authenticate", "saslStart", "saslContinue", "logout", "listDatabases",
                 "listCollections", "listIndexes", "count", "find", "getMore", "killCursors",
                 "distinct", "usersInfo", "dbStats", "serverStatus", "connectionStatus",
                 "whatsmyuri", "endSessions", "getLastError"}

# From 5.1 on OP_QUERY is only good for these commands.
OP_QUERY_COMMANDS = {"hello", "isMaster", "ismaster", "buildinfo", "buildInfo",
                     "saslStart", "saslContinue", "authenticate"}

# Commands that run without an authenticated user.
NO_AUTH_COMMANDS = {"hello", "isMaster", "ismaster", "buildinfo", "buildInfo", "ping",
                    "saslStart", "saslContinue", "getnonce", "authenticate", "logout",
                    "connectionStatus", "whatsmyuri", "endSessions", "getLastError",
                    "configureFailPoint"}

CODE_NAMES = {
    1: "InternalError", 2: "BadValue", 9: "FailedToParse", 11: "UserNotFound",
    13: "Unauthorized", 14: "TypeMismatch", 16: "InvalidLength", 17: "ProtocolError",
    18: "AuthenticationFailed", 26: "NamespaceNotFound", 43: "CursorNotFound",
    48: "NamespaceExists", 51: "UserAlreadyExists", 59: "CommandNotFound",
    72: "InvalidOptions", 73: "InvalidNamespace", 139: "JSInterpreterFailure",
    334: "MechanismUnavailable", 352: "UnsupportedOpQueryCommand", 11000: "DuplicateKey",
    40415: "Location40415", 40571: "Location40571",
}

UNSUPPORTED_OP_QUERY = ("Unsupported OP_QUERY command: %s. The client driver may require an "
                        "upgrade. For more details see "
                        "https://dochub.mongodb.org/core/legacy-opcode-removal")

# Commands that appeared after 3.0 (the oldest version emulated in earnest).
FIRST_VERSION = {"find": (3, 2), "getMore": (3, 2), "killCursors": (3, 2),
                 "listCollections": (3, 0), "listIndexes": (3, 0)}

DEFAULT_BATCH = 101
CURSOR_IDLE_SECONDS = 600


class Version:
    def __init__(self, text):
        m = re.fullmatch(r"(\d+)\.(\d+)(?:\.(\d+))?", text.strip())
        if not m:
            raise ValueError("version must look like 6.0 or 4.4.1, not %r" % text)
        self.major, self.minor = int(m.group(1)), int(m.group(2))
        self.patch = int(m.group(3) or 0)
        self.key = (self.major, self.minor)
        self.text = "%d.%d.%d" % (self.major, self.minor, self.patch)
        known = [k for k in WIRE_VERSIONS if k <= self.key]
        self.max_wire = WIRE_VERSIONS[max(known)] if known else 0
        self.op_msg = self.max_wire >= 6
        self.legacy_opcodes = self.max_wire < 14
        self.has_eval = self.key < (4, 2)
        self.has_getnonce = self.key < (6, 2)
        self.has_mongodb_cr = self.key < (4, 0)
        self.has_sha256 = self.key >= (4, 0)
        self.has_hello = self.key >= (4, 4)
        self.has_sasl_supported_mechs = self.key >= (4, 0)
        self.has_speculative_auth = self.key >= (4, 4)
        self.has_code_name = self.key >= (3, 4)
        self.has_sessions = self.key >= (3, 6)
        self.has_system_namespaces = self.key < (4, 2)
        self.drop_missing_ok = self.key >= (7, 0)
        self.aggregate_needs_cursor = self.key >= (3, 6)
        self.max_write_batch = 100000 if self.key >= (3, 6) else 1000

    def mechanisms(self):
        out = []
        if self.has_mongodb_cr:
            out.append(scram.MONGODB_CR)
        out.append(scram.SCRAM_SHA_1)
        if self.has_sha256:
            out.append(scram.SCRAM_SHA_256)
        return out


class CommandError(Exception):
    def __init__(self, errmsg, code=2):
        super().__init__(errmsg)
        self.errmsg = errmsg
        self.code = code


class CloseConnection(Exception):
    """Raised to drop the client without an answer."""


class Session:
    """What the server knows about one client connection."""

    def __init__(self, conn_id, peer):
        self.conn_id = conn_id
        self.peer = peer
        self.authed = set()          # (db, user)
        self.conversations = {}
        self.next_conversation = 1
        self.nonce = None
        self.trusted = False         # the server's own seeding session


class ServerCursor:
    __slots__ = ("id", "ns", "docs", "pos", "last_used")

    def __init__(self, cid, ns, docs):
        self.id = cid
        self.ns = ns
        self.docs = docs
        self.pos = 0
        self.last_used = time.monotonic()

    def exhausted(self):
        return self.pos >= len(self.docs)


class FailPoint:
    def __init__(self, mode, data):
        self.data = data or {}
        self.times = None
        self.skip = 0
        if isinstance(mode, dict):
            if "times" in mode:
                self.times = int(mode["times"])
            if "skip" in mode:
                self.skip = int(mode["skip"])
        elif mode != "alwaysOn":
            raise CommandError("unknown fail point mode %r" % (mode,), 2)


def _int(value, field):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise CommandError("Field '%s' must be a number, not %s" % (field, type(value).__name__), 14)
    if isinstance(value, float) and value != int(value):
        raise CommandError("Field '%s' must be an integer" % field, 2)
    return int(value)


def _doc(value, field):
    if value is None:
        return {}
    if not isinstance(value, dict):
        raise CommandError("Field '%s' must be a document" % field, 14)
    return value


def _name(value, field):
    if not isinstance(value, str) or not value:
        raise CommandError("Field '%s' must be a non-empty string" % field, 14)
    return value


def _check_db(db):
    if not db or any(c in db for c in '/\\. "$\x00'):
        raise CommandError("Invalid database name: '%s'" % db, 73)


class Engine:
    def __init__(self, version, auth=False, mechanisms=None, advertised_wire_version=None,
                 scram_iterations=None):
        self.version = version
        self.advertised_wire_version = advertised_wire_version
        self.scram_iterations = scram_iterations
        self.auth = auth
        supported = version.mechanisms()
        self.mechanisms = [m for m in supported if mechanisms is None or m in mechanisms]
        self.lock = threading.RLock()
        self.client = mongomock.MongoClient()
        self.users = {}
        self.cursors = {}
        self.failpoints = {}
        self.started = time.time()
        self.connections = 0
        self.total_connections = 0
        # Stored documents' encodings by id(document), kept only in the
        # benchmark mode (pre_encode); any command outside READ_COMMANDS
        # drops them.
        self.encoded = None
        self.commands = {
            "isMaster": self.cmd_is_master, "ismaster": self.cmd_is_master,
            "hello": self.cmd_hello, "buildinfo": self.cmd_build_info,
            "buildInfo": self.cmd_build_info, "ping": self.cmd_ping,
            "getnonce": self.cmd_getnonce, "authenticate": self.cmd_authenticate,
            "saslStart": self.cmd_sasl_start, "saslContinue": self.cmd_sasl_continue,
            "logout": self.cmd_logout, "listDatabases": self.cmd_list_databases,
            "listCollections": self.cmd_list_collections, "listIndexes": self.cmd_list_indexes,
            "createIndexes": self.cmd_create_indexes, "count": self.cmd_count,
            "find": self.cmd_find, "getMore": self.cmd_get_more,
            "killCursors": self.cmd_kill_cursors, "insert": self.cmd_insert,
            "delete": self.cmd_delete, "update": self.cmd_update, "drop": self.cmd_drop,
            "dropDatabase": self.cmd_drop_database, "create": self.cmd_create,
            "aggregate": self.cmd_aggregate, "distinct": self.cmd_distinct,
            "createUser": self.cmd_create_user, "dropUser": self.cmd_drop_user,
            "usersInfo": self.cmd_users_info, "dbStats": self.cmd_db_stats,
            "serverStatus": self.cmd_server_status,
            "connectionStatus": self.cmd_connection_status, "whatsmyuri": self.cmd_whatsmyuri,
            "endSessions": self.cmd_ok, "getLastError": self.cmd_get_last_error,
            "eval": self.cmd_eval, "$eval": self.cmd_eval,
            "configureFailPoint": self.cmd_configure_fail_point,
        }

    # ----------------------------------------------------------------- users

    def add_user(self, db, name, password, mechanisms=None, roles=None):
        mechs = self.mechanisms if mechanisms is None else list(mechanisms)
        for m in mechs:
            if m not in self.version.mechanisms():
                raise CommandError("Unknown auth mechanism '%s'" % m, 2)
        with self.lock:
            if (db, name) in self.users:
                raise CommandError('User "%s@%s" already exists' % (name, db), 51)
            try:
                self.users[(db, name)] = scram.User(db, name, password, mechs, roles)
            except scram.SaslPrepError as e:
                raise CommandError("Error preflighting SCRAM-SHA-256 credential: %s" % e, 2) from e

    def lookup_user(self, db, name):
        return self.users.get((db, name))

    def readable_dbs(self, session):
        """None means every database."""
        if not self.auth:
            return None
        dbs = set()
        for db, name in session.authed:
            user = self.users.get((db, name))
            if user is None:
                continue
            if db == "admin":
                return None
            dbs.add(db)
            for role in user.roles:
                if isinstance(role, dict) and role.get("role") in (
                        "root", "readAnyDatabase", "readWriteAnyDatabase"):
                    return None
                if isinstance(role, dict) and role.get("db"):
                    dbs.add(role["db"])
        return dbs

    def check_access(self, session, db, what):
        if not self.auth or session.trusted:
            return
        dbs = self.readable_dbs(session)
        if dbs is None or db in dbs:
            return
        if not session.authed:
            raise CommandError("command %s requires authentication" % what, 13)
        raise CommandError("not authorized on %s to execute command { %s: ... }" % (db, what), 13)

    # ----------------------------------------------------------- fail points

    def fail_point(self, command):
        """The data of an active failCommand fail point for this command, if any."""
        with self.lock:
            fp = self.failpoints.get("failCommand")
            if fp is None or command not in (fp.data.get("failCommands") or []):
                return None
            if fp.skip > 0:
                fp.skip -= 1
                return None
            if fp.times is not None:
                fp.times -= 1
                if fp.times <= 0:
                    del self.failpoints["failCommand"]
            return fp.data

    # -------------------------------------------------------------- replies

    def error_doc(self, errmsg, code):
        doc = {"ok": 0.0, "errmsg": errmsg, "code": code}
        if self.version.has_code_name:
            doc["codeName"] = CODE_NAMES.get(code, "Location%d" % code)
        return doc

    def query_failure_doc(self, errmsg, code):
        doc = {"$err": errmsg, "code": code}
        if self.version.key >= (3, 6):
            doc.update(ok=0.0, errmsg=errmsg)
            doc["codeName"] = CODE_NAMES.get(code, "Location%d" % code)
        return doc

    def run_command(self, session, db, cmd):
        """Runs one command document and returns the encoded reply."""
        try:
            if not cmd:
                raise CommandError("no such command: ''", 59)
            name = next(iter(cmd))
            handler = self.commands.get(name)
            if handler is None or self.version.key < FIRST_VERSION.get(name, (0, 0)):
                raise CommandError("no such command: '%s'" % name, 59)
            _check_db(db)
            if self.auth and name not in NO_AUTH_COMMANDS and not (
                    name == "createUser" and not self.users):
                if name == "listDatabases":
                    if not session.authed:
                        raise CommandError("command listDatabases requires authentication", 13)
                else:
                    self.check_access(session, db, name)
            with self.lock:
                if self.encoded and name not in READ_COMMANDS:
                    self.encoded.clear()
                reply = handler(session, db, cmd)
            if isinstance(reply, dict):
                reply.setdefault("ok", 1.0)
            return wire.encode(reply)
        except CommandError as e:
            return wire.encode(self.error_doc(e.errmsg, e.code))
        except CloseConnection:
            raise
        except mongomock.OperationFailure as e:
            code = getattr(e, "code", None) or 2
            return wire.encode(self.error_doc(str(e), code))
        except (NotImplementedError, ValueError, TypeError, KeyError, AttributeError,
                bson.errors.InvalidDocument) as e:
            log.info("command failed: %s: %s", type(e).__name__, e)
            return wire.encode(self.error_doc("%s: %s" % (type(e).__name__, e), 2))

    # ------------------------------------------------------------ querying

    def _collection(self, db, name):
        return self.client[db][name]

    def _store(self, db, name):
        return self.client._store[db][name]

    def select(self, db, coll, filt, sort=None, skip=0, limit=0, projection=None):
        """Matching documents in order; stored documents are shared unless projected."""
        store = self._store(db, coll)
        if filt:
            docs = [d for d in store.documents if filtering.filter_applies(filt, d)]
            if not docs:
                filtering.filter_applies(filt, {})   # an invalid filter fails even when nothing matches
        else:
            docs = list(store.documents)
        for key, direction in reversed(self._sort_keys(sort)):
            if key == "$natural":
                if direction < 0:
                    docs.reverse()
                continue
            docs.sort(key=lambda d, k=key: filtering.resolve_sort_key(k, d), reverse=direction < 0)
        if skip:
            docs = docs[skip:]
        if limit:
            docs = docs[:limit]
        if projection:
            mcoll = self._collection(db, coll)
            docs = [mcoll._copy_only_fields(d, dict(projection), dict) for d in docs]
        return docs

    @staticmethod
    def _sort_keys(sort):
        if not sort:
            return []
        items = sort.items() if isinstance(sort, dict) else sort
        out = []
        for key, direction in items:
            if isinstance(direction, dict):
                raise CommandError("$meta sort is not supported", 2)
            if direction not in (1, -1):
                raise CommandError("$sort key ordering must be 1 (for ascending) or -1 (for descending)", 15974)
            out.append((key, int(direction)))
        return out

    def new_cursor(self, ns, docs):
        now = time.monotonic()
        for cid in [c.id for c in self.cursors.values() if now - c.last_used > CURSOR_IDLE_SECONDS]:
            del self.cursors[cid]
        cid = 0
        while cid == 0 or cid in self.cursors:
            cid = random.getrandbits(62) + 1
        cur = ServerCursor(cid, ns, docs)
        self.cursors[cid] = cur
        return cur

    def pre_encode(self):
        """Encodes every stored document once; reads then serve those bytes
        until a command that may write drops them. For benchmarks, where
        encoding would otherwise make this server the slowest part."""
        with self.lock:
            self.encoded = {}
            store = self.client._store
            for db in store.list_created_database_names():
                for coll in store[db].list_created_collection_names():
                    for d in store[db][coll].documents:
                        self.encoded[id(d)] = wire.encode(d)
            return len(self.encoded)

    def take(self, cursor, count):
        """Encodes up to count documents (0: no count limit) within the batch byte limit."""
        out = []
        size = 0
        docs = cursor.docs
        encoded = self.encoded or {}
        end = len(docs) if count <= 0 else min(len(docs), cursor.pos + count)
        while cursor.pos < end:
            b = encoded.get(id(docs[cursor.pos])) or wire.encode(docs[cursor.pos])
            if out and size + len(b) > wire.MAX_BSON_OBJECT_SIZE:
                break
            out.append(b)
            size += len(b)
            cursor.pos += 1
        cursor.last_used = time.monotonic()
        return out

    def cursor_reply(self, ns, docs, batch_size, single_batch=False):
        cur = ServerCursor(0, ns, docs)
        if batch_size == 0 and not single_batch:
            batch = []
        else:
            batch = self.take(cur, DEFAULT_BATCH if batch_size is None else batch_size)
        cid = 0
        if not cur.exhausted() and not single_batch:
            kept = self.new_cursor(ns, docs)
            kept.pos = cur.pos
            cid = kept.id
        return {"cursor": {"firstBatch": [wire.raw(b) for b in batch], "id": Int64(cid), "ns": ns},
                "ok": 1.0}

    def kill_namespace_cursors(self, prefix):
        for cid in [c.id for c in self.cursors.values()
                    if c.ns == prefix or c.ns.startswith(prefix + ".")]:
            del self.cursors[cid]

    # ------------------------------------------------------ legacy opcodes

    def legacy_query(self, session, q):
        """OP_QUERY on a collection: (flags, cursor id, starting from, encoded documents)."""
        db, _, coll = q.ns.partition(".")
        try:
            if not db or not coll:
                raise CommandError("Invalid ns [%s]" % q.ns, 73)
            _check_db(db)
            if self.auth:
                dbs = self.readable_dbs(session)
                if dbs is not None and db not in dbs:
                    raise CommandError("not authorized for query on %s" % q.ns, 13)
            query = q.query
            sort = None
            first = next(iter(query), None)
            if first in ("$query", "query") and isinstance(query[first], dict):
                sort = query.get("$orderby", query.get("orderby"))
                query = query[first]
            nret = q.nreturn
            single = nret < 0 or nret == 1
            count = abs(nret) if nret else DEFAULT_BATCH
            if q.skip < 0:
                raise CommandError("bad skip value in query", 2)
            with self.lock:
                if coll == "system.namespaces" and self.version.has_system_namespaces:
                    docs = [d for d in self._namespaces(db) if filtering.filter_applies(query, d)]
                elif coll == "system.indexes" and self.version.has_system_namespaces:
                    docs = [d for d in self._all_indexes(db) if filtering.filter_applies(query, d)]
                else:
                    docs = self.select(db, coll, query, sort, q.skip, 0, q.fields or None)
                cur = ServerCursor(0, q.ns, docs)
                batch = self.take(cur, count)
                cid = 0
                if not cur.exhausted() and not single:
                    kept = self.new_cursor(q.ns, docs)
                    kept.pos = cur.pos
                    cid = kept.id
            return wire.REPLY_AWAIT_CAPABLE, cid, 0, batch
        except CommandError as e:
            return wire.REPLY_QUERY_FAILURE, 0, 0, [wire.encode(self.query_failure_doc(e.errmsg, e.code))]
        except (mongomock.OperationFailure, NotImplementedError, ValueError, TypeError,
                KeyError, AttributeError) as e:
            code = getattr(e, "code", None) or 2
            return wire.REPLY_QUERY_FAILURE, 0, 0, [wire.encode(self.query_failure_doc(str(e), code))]

    def legacy_get_more(self, session, ns, nreturn, cursor_id):
        with self.lock:
            cur = self.cursors.get(cursor_id)
            if cur is None or cur.ns != ns:
                return wire.REPLY_CURSOR_NOT_FOUND, 0, 0, []
            if self.auth:
                dbs = self.readable_dbs(session)
                if dbs is not None and ns.partition(".")[0] not in dbs:
                    return wire.REPLY_QUERY_FAILURE, 0, 0, [wire.encode(self.query_failure_doc(
                        "not authorized for getmore on %s" % ns, 13))]
            start = cur.pos
            batch = self.take(cur, abs(nreturn))
            cid = cur.id
            if cur.exhausted():
                del self.cursors[cid]
                cid = 0
            return wire.REPLY_AWAIT_CAPABLE, cid, start, batch

    def legacy_kill_cursors(self, ids):
        with self.lock:
            for cid in ids:
                self.cursors.pop(cid, None)

    def legacy_write(self, session, kind, ns, *args):
        """OP_INSERT, OP_UPDATE and OP_DELETE: no reply, failures are only logged."""
        db, _, coll = ns.partition(".")
        if kind == "insert":
            cmd = {"insert": coll, "documents": args[0], "ordered": not (args[1] & 1)}
        elif kind == "update":
            flags, selector, update = args
            cmd = {"update": coll, "updates": [{"q": selector, "u": update,
                                                 "upsert": bool(flags & 1), "multi": bool(flags & 2)}]}
        elif kind == "delete":
            flags, selector = args
            cmd = {"delete": coll, "deletes": [{"q": selector, "limit": 1 if flags & 1 else 0}]}
        reply = wire.decode(self.run_command(session, db, cmd))
        if reply.get("ok") != 1 or reply.get("writeErrors"):
            log.info("legacy %s on %s failed: %s", kind, ns, reply)

    def _namespaces(self, db):
        names = self.client._store[db].list_created_collection_names()
        docs = [{"name": "%s.%s" % (db, n)} for n in sorted(names)]
        if docs:
            docs.append({"name": "%s.system.indexes" % db})
        return docs

    def _all_indexes(self, db):
        out = []
        for n in sorted(self.client._store[db].list_created_collection_names()):
            for ix in self._collection(db, n).list_indexes():
                ix = dict(ix)
                ix["ns"] = "%s.%s" % (db, n)
                out.append(ix)
        return out

    # ------------------------------------------------------------- commands

    def cmd_ok(self, session, db, cmd):
        return {"ok": 1.0}

    def _handshake(self, session, db, cmd, hello):
        v = self.version
        r = {"isWritablePrimary" if hello else "ismaster": True,
             "maxBsonObjectSize": wire.MAX_BSON_OBJECT_SIZE,
             "maxMessageSizeBytes": wire.MAX_MESSAGE_SIZE,
             "maxWriteBatchSize": v.max_write_batch,
             "localTime": datetime.datetime.utcnow().replace(microsecond=0)}
        if v.has_sessions:
            r["logicalSessionTimeoutMinutes"] = 30
        r["connectionId"] = session.conn_id
        r["minWireVersion"] = 0
        r["maxWireVersion"] = v.max_wire if self.advertised_wire_version is None else self.advertised_wire_version
        if v.key >= (3, 4):
            r["readOnly"] = False
        mechs_for = cmd.get("saslSupportedMechs")
        if v.has_sasl_supported_mechs and isinstance(mechs_for, str) and "." in mechs_for:
            udb, _, uname = mechs_for.partition(".")
            user = self.lookup_user(udb, uname)
            if user is not None:
                r["saslSupportedMechs"] = [m for m in user.sasl_mechanisms() if m in self.mechanisms]
        spec_auth = cmd.get("speculativeAuthenticate")
        if v.has_speculative_auth and isinstance(spec_auth, dict) and spec_auth.get("saslStart"):
            try:
                reply = self.cmd_sasl_start(session, spec_auth.get("db") or db, spec_auth)
                reply.pop("ok", None)
                r["speculativeAuthenticate"] = reply
            except CommandError:
                pass
        r["ok"] = 1.0
        return r

    def cmd_is_master(self, session, db, cmd):
        return self._handshake(session, db, cmd, hello=False)

    def cmd_hello(self, session, db, cmd):
        if not self.version.has_hello:
            raise CommandError("no such command: 'hello'", 59)
        return self._handshake(session, db, cmd, hello=True)

    def cmd_build_info(self, session, db, cmd):
        v = self.version
        return {"version": v.text, "gitVersion": "0" * 40,
                "modules": [], "allocator": "tcmalloc", "javascriptEngine": "mozjs",
                "sysInfo": "deprecated", "versionArray": [v.major, v.minor, v.patch, 0],
                "bits": 64, "debug": False, "maxBsonObjectSize": wire.MAX_BSON_OBJECT_SIZE,
                "storageEngines": ["devnull", "ephemeralForTest", "wiredTiger"], "ok": 1.0}

    def cmd_ping(self, session, db, cmd):
        return {"ok": 1.0}

    def cmd_getnonce(self, session, db, cmd):
        if not self.version.has_getnonce:
            raise CommandError("no such command: 'getnonce'", 59)
        session.nonce = os.urandom(8).hex()
        return {"nonce": session.nonce, "ok": 1.0}

    def cmd_authenticate(self, session, db, cmd):
        mech = cmd.get("mechanism", scram.MONGODB_CR)
        if mech != scram.MONGODB_CR or scram.MONGODB_CR not in self.mechanisms:
            raise CommandError("Received authentication for mechanism %s which is not enabled" % mech, 334)
        user_name, nonce, key = cmd.get("user"), cmd.get("nonce"), cmd.get("key")
        expected_nonce, session.nonce = session.nonce, None
        user = self.lookup_user(db, user_name)
        if (not expected_nonce or nonce != expected_nonce or user is None or user.cr_digest is None
                or key != scram.cr_key(nonce, user_name, user.cr_digest)):
            log.info("conn%d MONGODB-CR authentication of %r on %s failed", session.conn_id, user_name, db)
            raise CommandError("Authentication failed.", 18)
        session.authed.add((db, user_name))
        log.info("conn%d authenticated %s@%s with MONGODB-CR", session.conn_id, user_name, db)
        return {"dbname": db, "user": user_name, "ok": 1.0}

    def cmd_sasl_start(self, session, db, cmd):
        mech = cmd.get("mechanism")
        if mech not in scram.SASL_MECHANISMS or mech not in self.mechanisms:
            raise CommandError("Received authentication for mechanism %s which is not enabled" % mech, 334)
        payload = cmd.get("payload", b"")
        if isinstance(payload, str):
            payload = payload.encode("utf-8")
        options = cmd.get("options") if isinstance(cmd.get("options"), dict) else {}
        try:
            conv = scram.ScramConversation(mech, db, self.lookup_user, payload,
                                           bool(options.get("skipEmptyExchange")), self.scram_iterations)
        except scram.AuthFailed as e:
            log.info("conn%d %s authentication on %s failed: %s", session.conn_id, mech, db, e)
            raise CommandError("Authentication failed.", 18) from e
        cid = session.next_conversation
        session.next_conversation += 1
        session.conversations[cid] = conv
        return {"conversationId": cid, "done": False, "payload": Binary(conv.first_reply()), "ok": 1.0}

    def cmd_sasl_continue(self, session, db, cmd):
        cid = cmd.get("conversationId")
        conv = session.conversations.get(cid)
        if conv is None:
            raise CommandError("No SASL session state found", 17)
        if conv.db != db:
            del session.conversations[cid]
            raise CommandError("Attempt to switch database target during SASL authentication.", 17)
        payload = cmd.get("payload", b"")
        if isinstance(payload, str):
            payload = payload.encode("utf-8")
        try:
            done, reply = conv.next(payload)
        except scram.AuthFailed as e:
            del session.conversations[cid]
            log.info("conn%d %s authentication of %s@%s failed: %s", session.conn_id, conv.mech,
                     conv.user.name, db, e)
            raise CommandError("Authentication failed.", 18) from e
        if done:
            del session.conversations[cid]
            session.authed.add((conv.user.db, conv.user.name))
            log.info("conn%d authenticated %s@%s with %s", session.conn_id, conv.user.name,
                     conv.user.db, conv.mech)
        return {"conversationId": cid, "done": done, "payload": Binary(reply), "ok": 1.0}

    def cmd_logout(self, session, db, cmd):
        session.authed = {a for a in session.authed if a[0] != db}
        return {"ok": 1.0}

    def cmd_list_databases(self, session, db, cmd):
        if db != "admin":
            raise CommandError("listDatabases may only be run against the admin database.", 13)
        names = set(self.client._store.list_created_database_names())
        names.update(("admin", "local"))
        if self.version.key >= (3, 6):
            names.add("config")
        visible = self.readable_dbs(session)
        if visible is not None:
            names &= visible
        filt = _doc(cmd.get("filter"), "filter")
        out = []
        total = 0
        for name in sorted(names):
            dbstore = self.client._store[name]
            colls = dbstore.list_created_collection_names()
            size = 8192 * (1 + 2 * len(colls)) + 4096 * sum(len(dbstore[c]) // 64 for c in colls)
            total += size
            entry = {"name": name} if cmd.get("nameOnly") else {
                "name": name, "sizeOnDisk": float(size) if self.version.key < (3, 6) else Int64(size),
                "empty": False}
            if filtering.filter_applies(filt, entry):
                out.append(entry)
        reply = {"databases": out}
        if not cmd.get("nameOnly"):
            reply["totalSize"] = float(total) if self.version.key < (3, 6) else Int64(total)
        reply["ok"] = 1.0
        return reply

    def _batch_size(self, cmd):
        opts = cmd.get("cursor")
        if opts is None:
            return None
        opts = _doc(opts, "cursor")
        if "batchSize" in opts:
            n = _int(opts["batchSize"], "batchSize")
            if n < 0:
                raise CommandError("batchSize value must be non-negative", 2)
            return n
        return None

    def cmd_list_collections(self, session, db, cmd):
        filt = _doc(cmd.get("filter"), "filter")
        names = sorted(self.client._store[db].list_created_collection_names())
        infos = []
        for n in names:
            if cmd.get("nameOnly"):
                info = {"name": n, "type": "collection"}
            elif self.version.key < (3, 4):
                info = {"name": n, "options": {}}
            else:
                info = {"name": n, "type": "collection", "options": {},
                        "info": {"readOnly": False},
                        "idIndex": {"v": 2, "key": {"_id": 1}, "name": "_id_"}}
            if filtering.filter_applies(filt, info):
                infos.append(info)
        return self.cursor_reply("%s.$cmd.listCollections" % db, infos, self._batch_size(cmd))

    def cmd_list_indexes(self, session, db, cmd):
        coll = _name(cmd.get("listIndexes"), "listIndexes")
        if coll not in self.client._store[db]:
            raise CommandError("ns does not exist: %s.%s" % (db, coll), 26)
        docs = [dict(ix) for ix in self._collection(db, coll).list_indexes()]
        return self.cursor_reply("%s.%s" % (db, coll), docs, self._batch_size(cmd))

    def cmd_create_indexes(self, session, db, cmd):
        coll = _name(cmd.get("createIndexes"), "createIndexes")
        indexes = cmd.get("indexes")
        if not isinstance(indexes, list) or not indexes:
            raise CommandError("Must specify at least one index to create", 2)
        created = coll not in self.client._store[db]
        mcoll = self._collection(db, coll)
        before = len(self._store(db, coll).indexes) + (0 if created else 1)
        for index in indexes:
            index = _doc(index, "indexes")
            keys = list(_doc(index.get("key"), "key").items())
            extra = {k: v for k, v in index.items() if k in ("name", "unique", "sparse", "expireAfterSeconds")}
            mcoll.create_index(keys, **extra)
        after = len(self._store(db, coll).indexes) + 1
        return {"createdCollectionAutomatically": created, "numIndexesBefore": before,
                "numIndexesAfter": after, "ok": 1.0}

    def cmd_count(self, session, db, cmd):
        coll = _name(cmd.get("count"), "count")
        query = _doc(cmd.get("query"), "query")
        skip = _int(cmd.get("skip", 0), "skip")
        limit = abs(_int(cmd.get("limit", 0), "limit"))
        if skip < 0:
            raise CommandError("skip value is negative in count query", 2)
        store = self._store(db, coll)
        if query:
            n = len(self.select(db, coll, query))
        else:
            n = len(store)
        n = max(0, n - skip)
        if limit:
            n = min(n, limit)
        return {"n": n, "ok": 1.0}

    def cmd_find(self, session, db, cmd):
        coll = _name(cmd.get("find"), "find")
        filt = _doc(cmd.get("filter"), "filter")
        projection = _doc(cmd.get("projection"), "projection") or None
        sort = _doc(cmd.get("sort"), "sort")
        skip = _int(cmd.get("skip", 0), "skip")
        limit = _int(cmd.get("limit", 0), "limit")
        single = bool(cmd.get("singleBatch", False))
        batch = cmd.get("batchSize")
        if skip < 0:
            raise CommandError("Skip value must be non-negative, but received: %d" % skip, 2)
        if limit < 0:
            limit, single = -limit, True
        if batch is not None:
            batch = _int(batch, "batchSize")
            if batch < 0:
                raise CommandError("BatchSize value must be non-negative, but received: %d" % batch, 2)
        docs = self.select(db, coll, filt, sort, skip, limit, projection)
        return self.cursor_reply("%s.%s" % (db, coll), docs, batch, single)

    def cmd_get_more(self, session, db, cmd):
        cid = cmd.get("getMore")
        if isinstance(cid, bool) or not isinstance(cid, int):
            raise CommandError("Field 'getMore' must be of type long", 14)
        coll = _name(cmd.get("collection"), "collection")
        count = _int(cmd.get("batchSize", 0), "batchSize")
        cur = self.cursors.get(cid)
        if cur is None:
            raise CommandError("cursor id %d not found" % cid, 43)
        ns = "%s.%s" % (db, coll)
        if cur.ns != ns:
            raise CommandError("Requested getMore on namespace '%s', but cursor belongs to a "
                               "different namespace %s" % (ns, cur.ns), 13)
        batch = self.take(cur, max(count, 0))
        if cur.exhausted():
            del self.cursors[cid]
            cid = 0
        return {"cursor": {"nextBatch": [wire.raw(b) for b in batch], "id": Int64(cid), "ns": cur.ns},
                "ok": 1.0}

    def cmd_kill_cursors(self, session, db, cmd):
        _name(cmd.get("killCursors"), "killCursors")
        ids = cmd.get("cursors")
        if not isinstance(ids, list):
            raise CommandError("Field 'cursors' must be an array", 14)
        killed, missing = [], []
        for cid in ids:
            if self.cursors.pop(cid, None) is not None:
                killed.append(Int64(cid))
            else:
                missing.append(Int64(cid))
        return {"cursorsKilled": killed, "cursorsNotFound": missing, "cursorsAlive": [],
                "cursorsUnknown": [], "ok": 1.0}

    def _check_batch(self, ops, field):
        if not isinstance(ops, list):
            raise CommandError("Field '%s' must be an array" % field, 14)
        if not ops or len(ops) > self.version.max_write_batch:
            raise CommandError("Write batch sizes must be between 1 and %d. Got %d operations."
                               % (self.version.max_write_batch, len(ops)), 16)

    def _write_error(self, index, e):
        if isinstance(e, CommandError):
            code, msg = e.code, e.errmsg
        else:
            code, msg = getattr(e, "code", None) or 2, str(e)
        err = {"index": index, "code": code}
        if self.version.key >= (4, 4):
            err["codeName"] = CODE_NAMES.get(code, "Location%d" % code)
        err["errmsg"] = msg
        return err

    def cmd_insert(self, session, db, cmd):
        coll = _name(cmd.get("insert"), "insert")
        docs = cmd.get("documents")
        self._check_batch(docs, "documents")
        ordered = cmd.get("ordered", True)
        mcoll = self._collection(db, coll)
        store = mcoll._store
        unique = any(ix.get("unique") for ix in store.indexes.values())
        ns = "%s.%s" % (db, coll)
        n = 0
        errors = []
        for i, doc in enumerate(docs):
            try:
                if not isinstance(doc, dict):
                    raise CommandError("document to insert must be an object", 14)
                if "_id" not in doc:
                    doc = {"_id": ObjectId(), **doc}
                key = doc["_id"]
                if isinstance(key, list):
                    raise CommandError("can't use an array for _id", 2)
                if isinstance(key, dict):
                    key = helpers.hashdict(key)
                try:
                    present = key in store
                except TypeError as e:
                    raise CommandError("can't use a %s for _id" % type(key).__name__, 2) from e
                if present:
                    raise CommandError("E11000 duplicate key error collection: %s index: _id_ dup key: "
                                       "{ _id: %s }" % (ns, json_util.dumps(doc["_id"])), 11000)
                store[key] = doc
                if unique:
                    try:
                        mcoll._ensure_uniques(doc)
                    except mongomock.DuplicateKeyError:
                        del store[key]
                        raise CommandError("E11000 duplicate key error collection: %s" % ns, 11000)
                n += 1
            except CommandError as e:
                errors.append(self._write_error(i, e))
                if ordered:
                    break
        reply = {"n": n}
        if errors:
            reply["writeErrors"] = errors
        reply["ok"] = 1.0
        return reply

    def cmd_delete(self, session, db, cmd):
        coll = _name(cmd.get("delete"), "delete")
        ops = cmd.get("deletes")
        self._check_batch(ops, "deletes")
        ordered = cmd.get("ordered", True)
        mcoll = self._collection(db, coll)
        n = 0
        errors = []
        for i, op in enumerate(ops):
            try:
                op = _doc(op, "deletes")
                q = _doc(op.get("q"), "q")
                limit = _int(op.get("limit", 0), "limit")
                if limit not in (0, 1):
                    raise CommandError("The limit field in delete objects must be 0 or 1. Got %d" % limit, 9)
                res = mcoll.delete_one(q) if limit == 1 else mcoll.delete_many(q)
                n += res.deleted_count
            except (CommandError, mongomock.OperationFailure, ValueError, TypeError,
                    NotImplementedError) as e:
                errors.append(self._write_error(i, e))
                if ordered:
                    break
        reply = {"n": n}
        if errors:
            reply["writeErrors"] = errors
        return reply

    def cmd_update(self, session, db, cmd):
        coll = _name(cmd.get("update"), "update")
        ops = cmd.get("updates")
        self._check_batch(ops, "updates")
        ordered = cmd.get("ordered", True)
        mcoll = self._collection(db, coll)
        n = modified = 0
        upserted = []
        errors = []
        for i, op in enumerate(ops):
            try:
                op = _doc(op, "updates")
                q = _doc(op.get("q"), "q")
                u = op.get("u")
                upsert = bool(op.get("upsert", False))
                multi = bool(op.get("multi", False))
                if isinstance(u, list):
                    raise CommandError("pipeline-style updates are not supported by this server", 2)
                u = _doc(u, "u")
                if u and next(iter(u)).startswith("$"):
                    kwargs = {"array_filters": op["arrayFilters"]} if op.get("arrayFilters") else {}
                    res = (mcoll.update_many if multi else mcoll.update_one)(q, u, upsert=upsert, **kwargs)
                else:
                    if multi:
                        raise CommandError("multi update is not supported for replacement-style update", 9)
                    res = mcoll.replace_one(q, u, upsert=upsert)
                n += res.matched_count
                modified += res.modified_count
                if res.upserted_id is not None:
                    n += 1
                    upserted.append({"index": i, "_id": res.upserted_id})
            except (CommandError, mongomock.OperationFailure, ValueError, TypeError,
                    NotImplementedError, KeyError) as e:
                errors.append(self._write_error(i, e))
                if ordered:
                    break
        reply = {"n": n, "nModified": modified}
        if upserted:
            reply["upserted"] = upserted
        if errors:
            reply["writeErrors"] = errors
        return reply

    def cmd_drop(self, session, db, cmd):
        coll = _name(cmd.get("drop"), "drop")
        if coll not in self.client._store[db]:
            if self.version.drop_missing_ok:
                return {"ok": 1.0}
            raise CommandError("ns not found", 26)
        n = 1 + len(self._store(db, coll).indexes)
        self._collection(db, coll).drop()
        self.kill_namespace_cursors("%s.%s" % (db, coll))
        return {"nIndexesWas": n, "ns": "%s.%s" % (db, coll), "ok": 1.0}

    def cmd_drop_database(self, session, db, cmd):
        self.client.drop_database(db)
        self.kill_namespace_cursors(db)
        return {"dropped": db, "ok": 1.0}

    def cmd_create(self, session, db, cmd):
        coll = _name(cmd.get("create"), "create")
        if coll in self.client._store[db]:
            raise CommandError("Collection already exists. NS: %s.%s" % (db, coll), 48)
        self.client[db].create_collection(coll)
        return {"ok": 1.0}

    def cmd_aggregate(self, session, db, cmd):
        coll = cmd.get("aggregate")
        if coll == 1:
            raise CommandError("collection-less aggregation is not supported by this server", 2)
        coll = _name(coll, "aggregate")
        pipeline = cmd.get("pipeline")
        if not isinstance(pipeline, list):
            raise CommandError("'pipeline' option must be specified as an array", 14)
        if "cursor" not in cmd and self.version.aggregate_needs_cursor and not cmd.get("explain"):
            raise CommandError("The 'cursor' option is required, except for aggregate with the "
                               "explain argument", 9)
        batch = self._batch_size(cmd)
        docs = list(self._collection(db, coll).aggregate(pipeline))
        if "cursor" not in cmd:
            return {"result": docs, "ok": 1.0}
        return self.cursor_reply("%s.%s" % (db, coll), docs, batch)

    def cmd_distinct(self, session, db, cmd):
        coll = _name(cmd.get("distinct"), "distinct")
        key = _name(cmd.get("key"), "key")
        query = _doc(cmd.get("query"), "query")
        return {"values": self._collection(db, coll).distinct(key, query or None), "ok": 1.0}

    def cmd_create_user(self, session, db, cmd):
        name = _name(cmd.get("createUser"), "createUser")
        pwd = cmd.get("pwd")
        if not isinstance(pwd, str) or not pwd:
            raise CommandError("Must provide a 'pwd' field for all user documents", 2)
        roles = []
        for r in cmd.get("roles") or []:
            roles.append({"role": r, "db": db} if isinstance(r, str) else r)
        mechs = cmd.get("mechanisms")
        if mechs is not None:
            if not isinstance(mechs, list) or not mechs:
                raise CommandError("mechanisms field must not be empty", 2)
            for m in mechs:
                if m not in self.mechanisms:
                    raise CommandError("Unknown auth mechanism '%s'" % m, 2)
        self.add_user(db, name, pwd, mechs, roles)
        log.info("created user %s@%s (%s)", name, db, ", ".join(self.users[(db, name)].mechanisms))
        return {"ok": 1.0}

    def cmd_drop_user(self, session, db, cmd):
        name = _name(cmd.get("dropUser"), "dropUser")
        if self.users.pop((db, name), None) is None:
            raise CommandError("User '%s@%s' not found" % (name, db), 11)
        return {"ok": 1.0}

    def cmd_users_info(self, session, db, cmd):
        want = cmd.get("usersInfo")
        out = []
        for (udb, uname), user in sorted(self.users.items()):
            if udb != db:
                continue
            if isinstance(want, str) and want != uname:
                continue
            out.append({"_id": "%s.%s" % (udb, uname), "user": uname, "db": udb,
                        "roles": user.roles, "mechanisms": user.mechanisms})
        return {"users": out, "ok": 1.0}

    def cmd_db_stats(self, session, db, cmd):
        names = self.client._store[db].list_created_collection_names()
        objects = data = indexes = 0
        for n in names:
            store = self._store(db, n)
            objects += len(store)
            data += sum(len(wire.encode(d)) for d in store.documents)
            indexes += 1 + len(store.indexes)
        return {"db": db, "collections": len(names), "views": 0, "objects": objects,
                "avgObjSize": float(data) / objects if objects else 0.0, "dataSize": float(data),
                "storageSize": float(data), "indexes": indexes, "indexSize": float(indexes * 4096),
                "scaleFactor": 1.0, "ok": 1.0}

    def cmd_server_status(self, session, db, cmd):
        up = time.time() - self.started
        return {"host": "localhost", "version": self.version.text, "process": "mongod",
                "pid": Int64(os.getpid()), "uptime": float(int(up)), "uptimeMillis": Int64(int(up * 1000)),
                "uptimeEstimate": Int64(int(up)),
                "localTime": datetime.datetime.utcnow().replace(microsecond=0),
                "connections": {"current": self.connections, "available": 1000,
                                "totalCreated": self.total_connections},
                "ok": 1.0}

    def cmd_connection_status(self, session, db, cmd):
        users = [{"user": u, "db": d} for d, u in sorted(session.authed)]
        roles = []
        for d, u in sorted(session.authed):
            user = self.users.get((d, u))
            roles.extend(user.roles if user else [])
        return {"authInfo": {"authenticatedUsers": users, "authenticatedUserRoles": roles}, "ok": 1.0}

    def cmd_whatsmyuri(self, session, db, cmd):
        return {"you": "%s:%d" % session.peer[:2], "ok": 1.0}

    def cmd_get_last_error(self, session, db, cmd):
        return {"n": 0, "err": None, "ok": 1.0}

    def cmd_eval(self, session, db, cmd):
        if not self.version.has_eval:
            raise CommandError("no such command: '%s'" % next(iter(cmd)), 59)
        code = cmd.get(next(iter(cmd)))
        if isinstance(code, Code):
            code = str(code)
        if not isinstance(code, str):
            raise CommandError("eval needs JavaScript code", 2)
        return {"retval": MiniJs(self, db).run(code), "ok": 1.0}

    def cmd_configure_fail_point(self, session, db, cmd):
        if db != "admin":
            raise CommandError("configureFailPoint may only be run against the admin database.", 13)
        name = cmd.get("configureFailPoint")
        if name != "failCommand":
            raise CommandError("Cannot find failpoint '%s'; this server has failCommand only" % name, 2)
        mode = cmd.get("mode")
        if mode == "off":
            self.failpoints.pop(name, None)
        else:
            self.failpoints[name] = FailPoint(mode, _doc(cmd.get("data"), "data"))
        return {"count": 0, "ok": 1.0}


class MiniJs:
    """The few server-side JavaScript expressions old servers' eval is asked for."""

    def __init__(self, engine, db):
        self.engine = engine
        self.db = db

    def run(self, code):
        src = code.strip()
        m = re.fullmatch(r"function\s*\([^)]*\)\s*\{\s*(?:return\s+)?(.*?)\s*;?\s*\}", src, re.S)
        if m:
            src = m.group(1)
        src = src.strip().rstrip(";")
        src = src.replace("===", "==").replace("!==", "!=").replace("&&", " and ").replace("||", " or ")
        src = re.sub(r"!(?!=)", " not ", src)
        try:
            tree = ast.parse(src, mode="eval")
        except SyntaxError as e:
            raise CommandError("SyntaxError: %s" % e.msg, 139) from e
        return self.ev(tree.body)

    @staticmethod
    def text(v):
        if isinstance(v, float) and v == int(v) and abs(v) < 1e21:
            return str(int(v))
        if v is True:
            return "true"
        if v is False:
            return "false"
        if v is None:
            return "null"
        return str(v)

    def ev(self, node):
        if isinstance(node, ast.Constant):
            if isinstance(node.value, bool) or node.value is None:
                return node.value
            if isinstance(node.value, (int, float)):
                return float(node.value)
            if isinstance(node.value, str):
                return node.value
        elif isinstance(node, ast.Name):
            names = {"true": True, "false": False, "null": None, "undefined": None,
                     "NaN": float("nan"), "Infinity": float("inf")}
            if node.id in names:
                return names[node.id]
            raise CommandError("ReferenceError: %s is not defined" % node.id, 139)
        elif isinstance(node, ast.UnaryOp):
            v = self.ev(node.operand)
            if isinstance(node.op, ast.USub):
                return -float(v)
            if isinstance(node.op, ast.UAdd):
                return float(v)
            if isinstance(node.op, ast.Not):
                return not v
        elif isinstance(node, ast.BinOp):
            a, b = self.ev(node.left), self.ev(node.right)
            if isinstance(node.op, ast.Add):
                if isinstance(a, str) or isinstance(b, str):
                    return self.text(a) + self.text(b)
                return float(a) + float(b)
            ops = {ast.Sub: lambda x, y: x - y, ast.Mult: lambda x, y: x * y,
                   ast.Mod: lambda x, y: x % y if y else float("nan"),
                   ast.Div: lambda x, y: x / y if y else (float("nan") if x == 0 else float("inf") * (1 if x > 0 else -1))}
            for t, f in ops.items():
                if isinstance(node.op, t):
                    return f(float(a), float(b))
        elif isinstance(node, ast.BoolOp):
            v = None
            for value in node.values:
                v = self.ev(value)
                if isinstance(node.op, ast.And) and not v:
                    return v
                if isinstance(node.op, ast.Or) and v:
                    return v
            return v
        elif isinstance(node, ast.Compare) and len(node.ops) == 1:
            a, b = self.ev(node.left), self.ev(node.comparators[0])
            ops = {ast.Eq: lambda x, y: x == y, ast.NotEq: lambda x, y: x != y,
                   ast.Lt: lambda x, y: x < y, ast.LtE: lambda x, y: x <= y,
                   ast.Gt: lambda x, y: x > y, ast.GtE: lambda x, y: x >= y}
            for t, f in ops.items():
                if isinstance(node.ops[0], t):
                    return f(a, b)
        elif isinstance(node, ast.Dict):
            out = {}
            for k, v in zip(node.keys, node.values):
                key = k.id if isinstance(k, ast.Name) else self.ev(k)
                out[self.text(key)] = self.ev(v)
            return out
        elif isinstance(node, ast.List):
            return [self.ev(e) for e in node.elts]
        elif isinstance(node, ast.Call):
            return self.call(node)
        raise CommandError("SyntaxError: unsupported expression", 139)

    def call(self, node):
        args = [self.ev(a) for a in node.args]
        f = node.func
        if not isinstance(f, ast.Attribute):
            raise CommandError("TypeError: not a function", 139)
        target = f.value
        if isinstance(target, ast.Name) and target.id == "db":
            if f.attr == "version":
                return self.engine.version.text
            if f.attr == "getName":
                return self.db
            if f.attr == "getCollectionNames":
                return sorted(self.engine.client._store[self.db].list_created_collection_names())
        coll = None
        if isinstance(target, ast.Attribute) and isinstance(target.value, ast.Name) and target.value.id == "db":
            coll = target.attr
        elif (isinstance(target, ast.Call) and isinstance(target.func, ast.Attribute)
              and target.func.attr == "getCollection" and isinstance(target.func.value, ast.Name)
              and target.func.value.id == "db" and len(target.args) == 1):
            coll = self.ev(target.args[0])
        if coll is not None and f.attr == "count":
            filt = args[0] if args and isinstance(args[0], dict) else {}
            return float(len(self.engine.select(self.db, coll, filt)))
        if isinstance(target, ast.Name):
            raise CommandError("ReferenceError: %s is not defined" % target.id, 139)
        raise CommandError("TypeError: %s is not a function" % f.attr, 139)
