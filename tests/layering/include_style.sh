#!/bin/sh
# Every include of a project header names its folder ("targetdb/UDBHelper.h").
# A bare name would be found next to the including file and slip past the
# layering, which only hands each library the headers of the layers below.
cd "$1" || exit 2
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+"' src --include='*.h' --include='*.cpp' | grep -v '\.moc"')
if [ -n "$bad" ]; then
  echo "includes without their folder:"
  echo "$bad"
  exit 1
fi
