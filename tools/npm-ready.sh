#!/usr/bin/env bash
# npm-ready.sh FOLDER: makes FOLDER/node_modules hold exactly the packages of FOLDER's
# package-lock.json, with `npm ci` from the lock file when any is missing or of another version.
# Nothing else is fetched: the versions are the lock file's.
set -euo pipefail
folder=$(cd "$1" && pwd)
matches='
    const [folder] = process.argv.slice(1);
    const lock = require(folder + "/package-lock.json");
    for (const [where, entry] of Object.entries(lock.packages)) {
        if (where === "") {
            continue;
        }
        let present = null;
        try {
            present = require(folder + "/" + where + "/package.json").version;
        } catch {}
        if (present !== entry.version) {
            process.exit(1);
        }
    }'
if ! node -e "$matches" "$folder"; then
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
fi
