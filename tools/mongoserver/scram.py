"""Server side of MongoDB's password mechanisms: MONGODB-CR, SCRAM-SHA-1, SCRAM-SHA-256."""

import base64
import hashlib
import hmac
import os
import stringprep
import unicodedata

MONGODB_CR = "MONGODB-CR"
SCRAM_SHA_1 = "SCRAM-SHA-1"
SCRAM_SHA_256 = "SCRAM-SHA-256"
SASL_MECHANISMS = (SCRAM_SHA_1, SCRAM_SHA_256)

# Iteration counts of a stock server.
ITERATIONS = {SCRAM_SHA_1: 10000, SCRAM_SHA_256: 15000}
_HASH = {SCRAM_SHA_1: "sha1", SCRAM_SHA_256: "sha256"}


class SaslPrepError(ValueError):
    pass


_PROHIBITED = (
    stringprep.in_table_c12, stringprep.in_table_c21_c22, stringprep.in_table_c3,
    stringprep.in_table_c4, stringprep.in_table_c5, stringprep.in_table_c6,
    stringprep.in_table_c7, stringprep.in_table_c8, stringprep.in_table_c9,
)


def saslprep(text):
    """RFC 4013 profile of stringprep (unassigned code points are let through)."""
    mapped = "".join(" " if stringprep.in_table_c12(c) else c
                     for c in text if not stringprep.in_table_b1(c))
    norm = unicodedata.normalize("NFKC", mapped)
    if not norm:
        return norm
    for c in norm:
        if any(test(c) for test in _PROHIBITED):
            raise SaslPrepError("prohibited character U+%04X" % ord(c))
    if any(stringprep.in_table_d1(c) for c in norm):
        if any(stringprep.in_table_d2(c) for c in norm):
            raise SaslPrepError("mixed bidirectional text")
        if not (stringprep.in_table_d1(norm[0]) and stringprep.in_table_d1(norm[-1])):
            raise SaslPrepError("bidirectional text must start and end with RandAL characters")
    return norm


def password_digest(user, password):
    """MongoDB's pre-digest: hex MD5 of "user:mongo:password"."""
    return hashlib.md5(("%s:mongo:%s" % (user, password)).encode("utf-8")).hexdigest()


def cr_key(nonce, user, digest):
    return hashlib.md5((nonce + user + digest).encode("utf-8")).hexdigest()


def _hmac(mech, key, msg):
    return hmac.new(key, msg, _HASH[mech]).digest()


def _h(mech, data):
    return hashlib.new(_HASH[mech], data).digest()


class ScramCredential:
    __slots__ = ("mech", "salt", "iterations", "stored_key", "server_key")

    def __init__(self, mech, user, password, iterations=None, salt=None):
        if mech == SCRAM_SHA_1:
            secret = password_digest(user, password).encode("ascii")
        else:
            secret = saslprep(password).encode("utf-8")
        self.mech = mech
        self.salt = salt if salt is not None else os.urandom(16 if mech == SCRAM_SHA_1 else 28)
        self.iterations = iterations or ITERATIONS[mech]
        salted = hashlib.pbkdf2_hmac(_HASH[mech], secret, self.salt, self.iterations)
        self.stored_key = _h(mech, _hmac(mech, salted, b"Client Key"))
        self.server_key = _hmac(mech, salted, b"Server Key")


class User:
    def __init__(self, db, name, password, mechanisms, roles=None):
        self.db = db
        self.name = name
        self.roles = roles if roles is not None else [{"role": "root" if db == "admin" else "dbOwner", "db": db}]
        self.mechanisms = list(mechanisms)
        self.cr_digest = password_digest(name, password) if MONGODB_CR in mechanisms else None
        self.scram = {m: ScramCredential(m, name, password) for m in mechanisms if m in SASL_MECHANISMS}

    def sasl_mechanisms(self):
        return [m for m in self.mechanisms if m in SASL_MECHANISMS]


class AuthFailed(Exception):
    """Any failed step; the client only ever learns "Authentication failed."."""


def _attributes(text):
    out = {}
    for part in text.split(","):
        if len(part) < 2 or part[1] != "=":
            raise AuthFailed("malformed SCRAM attribute %r" % part)
        out.setdefault(part[0], part[2:])
    return out


def _unescape_user(name):
    # "=2C" and "=3D" are the only escapes; any other "=" is malformed.
    out, i = [], 0
    while i < len(name):
        if name[i] == "=":
            code = name[i + 1:i + 3]
            if code == "2C":
                out.append(",")
            elif code == "3D":
                out.append("=")
            else:
                raise AuthFailed("bad escape in user name")
            i += 3
        else:
            out.append(name[i])
            i += 1
    return "".join(out)


class ScramConversation:
    """One SCRAM exchange: saslStart, the proof step, and the optional empty step."""

    def __init__(self, mech, db, lookup_user, payload, skip_empty_exchange, announced_iterations=None):
        self.mech = mech
        self.db = db
        self.skip_empty = skip_empty_exchange
        self.done = False
        self.user = None
        try:
            text = bytes(payload).decode("utf-8")
        except UnicodeDecodeError as e:
            raise AuthFailed("client-first is not UTF-8") from e
        # gs2-header: channel binding flag, optional authzid, then the bare message.
        parts = text.split(",", 2)
        if len(parts) != 3 or parts[0] not in ("n", "y") or (parts[1] and not parts[1].startswith("a=")):
            raise AuthFailed("malformed client-first message")
        self.gs2_header = parts[0] + "," + parts[1] + ","
        self.client_first_bare = parts[2]
        attrs = _attributes(self.client_first_bare)
        if "m" in attrs or "n" not in attrs or "r" not in attrs or not attrs["r"]:
            raise AuthFailed("malformed client-first message")
        user_name = _unescape_user(attrs["n"])
        user = lookup_user(db, user_name)
        if user is None or mech not in user.scram:
            raise AuthFailed("no %s credentials for %s@%s" % (mech, user_name, db))
        self.user = user
        cred = user.scram[mech]
        self.cred = cred
        self.nonce = attrs["r"] + base64.b64encode(os.urandom(24)).decode("ascii")
        self.server_first = "r=%s,s=%s,i=%d" % (
            self.nonce, base64.b64encode(cred.salt).decode("ascii"), announced_iterations or cred.iterations)
        self.step = 1

    def first_reply(self):
        return self.server_first.encode("utf-8")

    def next(self, payload):
        """Returns (done, reply payload bytes)."""
        if self.step == 1:
            self.step = 2
            try:
                text = bytes(payload).decode("utf-8")
            except UnicodeDecodeError as e:
                raise AuthFailed("client-final is not UTF-8") from e
            idx = text.rfind(",p=")
            if idx < 0:
                raise AuthFailed("client-final without proof")
            without_proof = text[:idx]
            attrs = _attributes(without_proof)
            if attrs.get("c") != base64.b64encode(self.gs2_header.encode("utf-8")).decode("ascii"):
                raise AuthFailed("channel binding mismatch")
            if attrs.get("r") != self.nonce:
                raise AuthFailed("nonce mismatch")
            try:
                proof = base64.b64decode(text[idx + 3:], validate=True)
            except ValueError as e:
                raise AuthFailed("proof is not Base64") from e
            auth_message = ",".join((self.client_first_bare, self.server_first, without_proof)).encode("utf-8")
            signature = _hmac(self.mech, self.cred.stored_key, auth_message)
            if len(proof) != len(signature):
                raise AuthFailed("proof has the wrong length")
            client_key = bytes(a ^ b for a, b in zip(proof, signature))
            if not hmac.compare_digest(_h(self.mech, client_key), self.cred.stored_key):
                raise AuthFailed("wrong proof")
            server_signature = _hmac(self.mech, self.cred.server_key, auth_message)
            self.done = self.skip_empty
            return self.done, b"v=" + base64.b64encode(server_signature)
        if self.step == 2:
            self.step = 3
            if bytes(payload):
                raise AuthFailed("final SCRAM message must be empty")
            self.done = True
            return True, b""
        raise AuthFailed("SCRAM conversation already finished")
