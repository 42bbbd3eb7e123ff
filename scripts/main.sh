#!/usr/bin/env bash
# The main job: builds the tree, then loads the style and shows what it gives
# the example application's controls.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
"$root/build/tools/verdant-probe/verdant-probe" "$@"
