#!/usr/bin/env bash
# cmake --install into a temporary prefix, then another application's document loaded
# by the installed runner from there: through -I and through ZML_IMPORT_PATH.
#   install_test.sh CMAKE BUILD_DIR DOCUMENT
set -eu
cmake=$1 build=$2 document=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zmlrun bin/verdant-probe lib/zml/ZuVireo/Controls/Verdant/zmldir \
         lib/zml/ZuVireo/Controls/Verdant/libzuvireocontrols2verdantstyleplugin.so; do
  test -e "$prefix/$f" || { echo "not installed: $f"; exit 1; }
done
# The application lives outside both trees; nothing of the build tree is on the way.
app=$(mktemp -d)
trap 'rm -rf "$prefix" "$app"' EXIT
cp "$document" "$app/App.zml"
cd "$app"
env -u ZML_IMPORT_PATH -u LD_LIBRARY_PATH "$prefix/bin/zmlrun" -I "$prefix/lib/zml" App.zml \
  -e "button.Verdant.accentColor" -e "button.height" 2>&1
env -u LD_LIBRARY_PATH ZML_IMPORT_PATH="$prefix/lib/zml" "$prefix/bin/zmlrun" App.zml \
  -e "button.Verdant.accentColor" 2>&1
env -u LD_LIBRARY_PATH ZU_VIREO_CONTROLS_VERDANT_THEME=Dark "$prefix/bin/verdant-probe" | grep -m1 "theme"
