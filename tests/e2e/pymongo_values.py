"""What each column of the target must hold for the documents of a
collection, worked out from what pymongo reads, by the conversions
docs/values.md states. Written apart from the program on purpose: it is the
yardstick the program's values are measured against.

Usage: pymongo_values.py PORT DB COLLECTION KEY FIELD KIND...
Prints one JSON object: {"<key>": {"<kind>": expected, ...}, ...} where
expected is null (NULL in the target), {"bad": true} (the row is refused),
or the value as text:
  text, varchar50, ora_text    the text the column holds
  int, bigint                  decimal digits
  numeric, ora_number          a decimal number ("1.000", "1E+5"), NaN, Infinity
  float8                       the double as Python's repr ("5e-324", "nan")
  bool                         true or false
  date, timestamp, timestamptz "yyyy-mm-dd hh:mm:ss.ffffff" in UTC
  ora_timestamp                the text bound for the mask YYYY-MM-DD"T"HH24:MI:SS.FF3
"""
import base64
import datetime
import decimal
import json
import math
import re
import sys

from bson import Binary, Code, Decimal128, MaxKey, MinKey, ObjectId, Regex, Timestamp
from bson.binary import UuidRepresentation
from bson.codec_options import CodecOptions
from pymongo import MongoClient

BAD = {"bad": True}
MISSING_WORDS = {"", "-", "--", "n/a", "na", "null", "(null)"}
ZERO_DATES = {"1899-12-31", "1899-12-31 00:00:00", "1900-01-01", "1900-01-01 00:00:00", "0000-00-00 00:00:00.0",
              "00-00-0000", "0/0/0 0:0:0.0"}
TRUE_WORDS = {"true", "t", "yes", "y", "on", "是"}
FALSE_WORDS = {"false", "f", "no", "n", "off", "否"}
PLAIN = re.compile(r"^[+-]?(?=\.?\d)\d*\.?\d*(?:[eE][+-]?\d+)?$")


class Bad(Exception):
    pass


# ---- the text of a column ----

def js_number(value):
    """A double in the fewest digits that read back, as the MongoDB shell writes it."""
    if value == 0:
        return "-0" if math.copysign(1.0, value) < 0 else "0"
    sign, digits, exponent = decimal.Decimal(repr(abs(value))).normalize().as_tuple()
    digits = "".join(map(str, digits))
    k, n = len(digits), len(digits) + exponent
    if k <= n <= 21:
        text = digits + "0" * (n - k)
    elif 0 < n <= 21:
        text = digits[:n] + "." + digits[n:]
    elif -6 < n <= 0:
        text = "0." + "0" * -n + digits
    else:
        e = n - 1
        text = digits[0] + ("." + digits[1:] if k > 1 else "") + "e" + ("+" if e >= 0 else "-") + str(abs(e))
    return ("-" if value < 0 else "") + text


def special_double(value):
    return "NaN" if math.isnan(value) else ("Infinity" if value > 0 else "-Infinity")


def iso(value):
    return value.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (value.microsecond // 1000)


def json_string(text):
    out = []
    for c in text:
        code = ord(c)
        if c in '"\\/':
            out.append("\\" + c)
        elif c in "\b\f\n\r\t":
            out.append({"\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t"}[c])
        elif code < 32:
            out.append("\\u%04X" % code)
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def uuid_text(data, legacy):
    order = [3, 2, 1, 0, 5, 4, 7, 6] + list(range(8, 16)) if legacy else list(range(16))
    h = "".join("%02X" % data[i] for i in order)
    return "{%s-%s-%s-%s-%s}" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])


def regex_text(value):
    letters = "".join(letter for letter, flag in (("i", re.I), ("l", re.L), ("m", re.M), ("s", re.S), ("u", re.U),
                                                  ("x", re.X)) if value.flags & flag)
    return "/" + value.pattern + "/" + letters


def binary_json(value):
    return ('{"$binary":{"base64":' + json_string(base64.b64encode(bytes(value)).decode()) +
            ',"subType":"%02x"}}' % value.subtype)


def json_value(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if math.isnan(value) or math.isinf(value):
            return '{"$numberDouble":"%s"}' % special_double(value)
        if value == 0 and math.copysign(1.0, value) < 0:
            return "-0.0"
        return js_number(value)
    if isinstance(value, Decimal128):
        return '{"$numberDecimal":"%s"}' % value
    if isinstance(value, datetime.datetime):
        return json_string(iso(value))
    if isinstance(value, ObjectId):
        return json_string('ObjectID("%s")' % value)
    if isinstance(value, Code):
        return '{"$code":' + json_string(str(value)) + "}"
    if isinstance(value, str):
        return json_string(value)
    if isinstance(value, dict):
        return "{" + ",".join(json_string(k) + ":" + json_value(v) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "[" + ",".join(json_value(v) for v in value) + "]"
    if isinstance(value, Binary) and value.subtype in (3, 4) and len(value) == 16:
        return json_string(uuid_text(bytes(value), value.subtype == 3))
    raise SystemExit("no JSON rule for %r" % (value,))


def element_text(value):
    """An element of an array that is not all documents."""
    if value is None:
        return "#NULL"
    if isinstance(value, bool):
        return "True" if value else "False"
    if isinstance(value, float):
        return special_double(value) if math.isnan(value) or math.isinf(value) else js_number(value)
    if isinstance(value, datetime.datetime):
        return iso(value)
    if isinstance(value, str) and not isinstance(value, Code):
        return '"' + value + '"'
    if isinstance(value, list):
        return array_text(value)
    if isinstance(value, dict):
        return json_value(value)
    return row_text(value)


def array_text(values):
    if values and all(isinstance(v, dict) for v in values):
        return "[" + ",".join(json_value(v) for v in values) + "]"
    return "[" + ",".join(element_text(v) for v in values) + "]"


def row_text(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return special_double(value) if math.isnan(value) or math.isinf(value) else js_number(value)
    if isinstance(value, Decimal128):
        return str(value)
    if isinstance(value, datetime.datetime):
        return iso(value)
    if isinstance(value, (str, Code)):
        return str(value)
    if isinstance(value, ObjectId):
        return 'ObjectID("%s")' % value
    if isinstance(value, Regex):
        return regex_text(value)
    if isinstance(value, Timestamp):
        return "Timestamp(%d, %d)" % (value.time, value.inc)
    if isinstance(value, MinKey):
        return '{"$minKey":1}'
    if isinstance(value, MaxKey):
        return '{"$maxKey":1}'
    if isinstance(value, Binary):
        if value.subtype in (3, 4) and len(value) == 16:
            return uuid_text(bytes(value), value.subtype == 3)
        if value.subtype in (0, 2, 6):
            return "[" + ",".join(str(b) for b in bytes(value)) + "]"
        return binary_json(value)
    if isinstance(value, dict):
        return "{" + ",".join(json_string(k) + ":" + json_value(v) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return array_text(value)
    raise SystemExit("no text rule for %r" % (value,))


# ---- what a column makes of the text ----

def is_missing(text):
    return text.strip().lower() in MISSING_WORDS


def number(text):
    """The number a text stands for, read by its own form: a Decimal, a float
    for NaN and the infinities, or None for a missing value."""
    s = text.strip()
    for opening in ("(", "NumberInt(", "NumberLong(", "NumberDecimal("):
        if s.startswith(opening) and s.endswith(")"):
            s = s[len(opening):-1].strip()
            break
    if s.lower() in MISSING_WORDS:
        return None
    if s.lstrip("+-").lower() in ("nan", "inf", "infinity"):
        return float(s)
    comma = s.find(",")
    after = s[comma + 1:] if comma >= 0 else ""
    if s.endswith("-") or (after and (s[:comma] == "0" if len(after) == 3 else "," not in after and "." not in after)):
        if s.endswith("-"):
            s = "-" + s[:s.index("-")]
        s = s.replace(".", "").replace(",", ".")
    elif s.lower() in TRUE_WORDS | FALSE_WORDS:
        s = "1" if s.lower() in TRUE_WORDS else "0"
    elif s and not PLAIN.match(s) and re.fullmatch(r"[0-9A-F]*[A-F][0-9A-F]*", s):
        s = str(int(s, 16))
    else:
        s = s.replace(",", "")
    if not PLAIN.match(s):
        raise Bad()
    return decimal.Decimal(s)


def whole(value, bits):
    if isinstance(value, float) or value != value.to_integral_value():
        raise Bad()
    result = int(value)
    if not -2 ** (bits - 1) <= result < 2 ** (bits - 1):
        raise Bad()
    return str(result)


def boolean(text):
    s = text.strip().lower()
    if s in MISSING_WORDS:
        return None
    if s in TRUE_WORDS or s in FALSE_WORDS:
        return "true" if s in TRUE_WORDS else "false"
    if not PLAIN.match(s):
        raise Bad()
    return "true" if decimal.Decimal(s) != 0 else "false"


COLUMN_FORM = re.compile(r"^(\d{4})-(1[0-2]|0?[0-9])-([12][0-9]|3[01]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):"
                         r"([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$")
ISO = re.compile(r"^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?"
                 r"([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$")


def moment(text):
    """The UTC moment of a date text under the column's form, ISO 8601 else."""
    s = text.strip()
    if s.lower() in MISSING_WORDS or s in ZERO_DATES:
        return None
    m = COLUMN_FORM.match(s.upper())
    try:
        if m:
            return datetime.datetime(*map(int, m.groups()[:6]), int(m.group(7)) * 1000)
        m = ISO.match(s)
        if not m:
            raise Bad()
        y, mo, d, h, mi, sec, fraction, zone = m.groups()
        value = datetime.datetime(int(y), int(mo), int(d), int(h or 0), int(mi or 0), int(sec or 0),
                                  int((fraction or "0")[:6].ljust(6, "0")))
    except ValueError:
        raise Bad()
    if zone and zone not in "Zz":
        sign = -1 if zone[0] == "-" else 1
        digits = zone[1:].replace(":", "")
        value -= sign * datetime.timedelta(hours=int(digits[:2]), minutes=int(digits[2:] or 0))
    return value


def expected(value, kind):
    text = row_text(value)
    if text is None:
        return None
    if kind in ("text", "varchar50"):
        if "\0" in text or (kind == "varchar50" and len(text) > 50):
            raise Bad()
        return text
    if kind == "ora_text":
        return text
    if kind in ("int", "bigint", "numeric", "float8", "ora_number"):
        n = number(text)
        if n is None:
            return None
        if kind == "int":
            return whole(n, 32)
        if kind == "bigint":
            return whole(n, 64)
        if kind == "float8":
            f = float(n)
            if math.isinf(f) and not isinstance(n, float):
                raise Bad()
            return repr(f)
        if isinstance(n, float):
            return special_double(n)
        return str(n)
    if kind == "bool":
        return boolean(text)
    if kind in ("date", "timestamp", "timestamptz", "ora_timestamp"):
        m = moment(text)
        if m is None:
            return None
        if kind == "ora_timestamp":
            return iso(m)
        return m.strftime("%Y-%m-%d") if kind == "date" else m.strftime("%Y-%m-%d %H:%M:%S.%f")
    raise SystemExit("unknown kind " + kind)


def main():
    port, db, collection, key, field = sys.argv[1:6]
    kinds = sys.argv[6:]
    client = MongoClient("127.0.0.1", int(port), directConnection=True)
    # UUIDs as the bytes stored, whatever their subtype.
    options = CodecOptions(tz_aware=False, uuid_representation=UuidRepresentation.UNSPECIFIED)
    result = {}
    for doc in client[db].get_collection(collection, codec_options=options).find().sort(key, 1):
        row = {}
        for kind in kinds:
            try:
                row[kind] = expected(doc.get(field), kind)
            except Bad:
                row[kind] = BAD
        result[str(doc[key])] = row
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    main()
