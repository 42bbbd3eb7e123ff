#!/usr/bin/env bash
# The main job: builds the tree, then loads the example application through the
# engine, which imports the style from the built module (the plugin library), and
# prints every control's size, paddings, elevation and colours in the light and the
# dark theme. Options pass through: --interpreted reads the documents as text.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
"$root/build/tools/verdant-gallery/verdant-gallery" "$@"
