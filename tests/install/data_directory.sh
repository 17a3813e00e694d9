#!/bin/sh
# The data directory an installed program looks in, relative to itself, for
# install layouts as distributions give them: relative and absolute
# directories, deep and shallow ones.
set -u
check() {
  cmake -DCMAKE_INSTALL_PREFIX="$1" -DCMAKE_INSTALL_BINDIR="$2" -DCMAKE_INSTALL_DATADIR="$3" -DEXPECTED="$4" \
        -P "$(dirname "$0")/data_directory.cmake" || exit 1
}
check /usr/local bin share ../share/kelvorin
check /usr games share/games ../share/games/kelvorin
check /usr lib/x86_64-linux-gnu/kelvorin/bin share ../../../../share/kelvorin
check /opt/kelvorin /usr/bin share ../../opt/kelvorin/share/kelvorin
check /opt/kelvorin bin /usr/share ../../../usr/share/kelvorin
check /usr bin /usr/share ../share/kelvorin
echo "data directory: right for every layout"
