"""Counts the documents a demo session should read, straight from the server.

Usage: count_documents.py COLLECTION [FILTER]
FILTER is MongoDB Extended JSON ({"created": {"$gte": {"$date": "..."}}}).
The server is the demo's: 127.0.0.1:$QM_MONGO_PORT, database "shop", user
$QM_MONGO_USER with $QM_MONGO_PASSWORD. Prints the number.
"""
import os
import sys

from bson import json_util
from pymongo import MongoClient

collection = sys.argv[1]
query = json_util.loads(sys.argv[2]) if len(sys.argv) > 2 else {}
client = MongoClient("127.0.0.1", int(os.environ["QM_MONGO_PORT"]),
                     username=os.environ["QM_MONGO_USER"], password=os.environ["QM_MONGO_PASSWORD"],
                     authSource="shop", serverSelectionTimeoutMS=10000)
try:
    print(int(client.shop.command("count", collection, query=query)["n"]))
finally:
    client.close()
