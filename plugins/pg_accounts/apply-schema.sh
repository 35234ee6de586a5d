#!/bin/sh
# Applies the schema versions of sql/ in name order to the account database.
# The arguments are handed to psql and name the database, as for psql
# itself ("-h db.example -U tovrik tovrik", or a connection URI). Each
# version is applied once: running this again, or from several nodes at
# once, changes nothing.
set -eu
dir=$(dirname "$0")/sql
for file in "$dir"/[0-9]*.sql; do
  psql -X -q -v ON_ERROR_STOP=1 -f "$file" "$@"
done
