#!/usr/bin/env bash
# Runs one Playwright test script of this folder: installs the pinned playwright-core from the
# lock file when node_modules is missing, and skips (exit 77) only when Chromium, node or the
# packages are truly unavailable.
set -uo pipefail
cd "$(dirname "$0")"
chromium="${CHROMIUM:-/usr/bin/chromium}"
if [[ ! -x "$chromium" ]]; then
    echo "skipped: no Chromium at $chromium"
    exit 77
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "skipped: node or npm missing"
    exit 77
fi
if [[ ! -d node_modules/playwright-core ]]; then
    # Playwright's own browser download is not wanted: Debian's Chromium is used.
    if ! PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund; then
        echo "skipped: npm ci failed"
        exit 77
    fi
fi
CHROMIUM="$chromium" exec node "$@"
