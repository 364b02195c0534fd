"""Prints what pymongo reads from a collection of the MongoDB test server,
one document a line, each field converted the way the target prints it.

Usage: pymongo_rows.py PORT DB COLLECTION FILTER_JSON SORT_FIELD FIELD:KIND...
KIND is int, decimal2, datetime or text. A document whose value cannot be
converted (or that leaves a NOT NULL field empty, KIND ending in "!") is
printed as "bad|<its first value as read>". Missing values and nulls print
as NULL.
"""
import decimal
import json
import sys

from bson import json_util
from pymongo import MongoClient

NULL = "NULL"


class Bad(Exception):
    pass


def convert(value, kind):
    required = kind.endswith("!")
    kind = kind.rstrip("!")
    if value is None or (isinstance(value, str) and value.strip().lower() in ("", "null")):
        if required:
            raise Bad()
        return NULL
    if kind == "int":
        if isinstance(value, bool) or not isinstance(value, (int, float, str)):
            raise Bad()
        try:
            number = decimal.Decimal(str(value).strip())
        except decimal.InvalidOperation:
            raise Bad()
        if number != number.to_integral_value():
            raise Bad()
        return str(int(number))
    if kind == "decimal2":
        try:
            number = decimal.Decimal(str(value).strip())
        except decimal.InvalidOperation:
            raise Bad()
        if not number.is_finite():
            raise Bad()
        return str(number.quantize(decimal.Decimal("0.01"), rounding=decimal.ROUND_HALF_EVEN))
    if kind == "datetime":
        return value.strftime("%Y-%m-%d %H:%M:%S")
    if kind == "text":
        if isinstance(value, (dict, list)):
            return json.dumps(json.loads(json_util.dumps(value)), separators=(",", ":"), ensure_ascii=False)
        return str(value)
    raise SystemExit("unknown kind " + kind)


def main():
    port, db, collection, filter_json, sort_field = sys.argv[1:6]
    fields = [arg.split(":", 1) for arg in sys.argv[6:]]
    client = MongoClient("127.0.0.1", int(port), directConnection=True)
    cursor = client[db][collection].find(json_util.loads(filter_json))
    if sort_field:
        cursor = cursor.sort(sort_field, 1)
    for doc in cursor:
        try:
            print("|".join(convert(doc.get(name), kind) for name, kind in fields))
        except Bad:
            print("bad|" + str(doc.get(fields[0][0])))


if __name__ == "__main__":
    main()
