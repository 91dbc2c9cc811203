#!/usr/bin/env bash
# Post-install test: installs the build into a temporary prefix and builds
# and runs a C and a C++ consumer against it, through find_package and
# through pkg-config; runs the installed albers command; builds the
# consumers with add_subdirectory; builds the Debian package and installs it
# with dpkg into a scratch root, checking Debian's places (the multiarch
# library directory, a gzipped manual page, the documentation under the
# package's name) and that an rpath alone finds the installed library.
# The installed C++ headers hold no compiler extension and no internal
# header, compile with g++ and clang++ at -std=c++20 -Wall -Wextra
# -pedantic -Werror (and -Wundef -Wshadow -Wconversion, which consumers use
# too), and stop with one message below C++20.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
step() { echo "== $*"; }
# Configures, builds and runs one of the CMake consumer projects.
cmake_consumer() {  # SOURCE BUILD [cmake arguments]
  cmake -S "$1" -B "$2" "${@:3}" >/dev/null
  cmake --build "$2" >/dev/null
  "$2/consumer_c"
  "$2/consumer_cpp"
}

step "cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libalbers.so.1' | head -1)")
test -L "$libdir/libalbers.so" && test -e "$libdir/libalbers.so.1.0.0"

step "find_package(Albers CONFIG)"
cmake_consumer "$src/tests/install/consumer" "$tmp/cmake" -DCMAKE_PREFIX_PATH="$prefix"

step "pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
test "$(pkg-config --modversion albers)" = "$(pkg-config --modversion albers-cpp)"
# shellcheck disable=SC2046
cc -o "$tmp/pc_c" "$src/tests/install/consumer.c" $(pkg-config --cflags --libs albers) -lm
# shellcheck disable=SC2046
c++ -std=c++20 -o "$tmp/pc_cpp" "$src/tests/install/consumer.cpp" $(pkg-config --cflags --libs albers-cpp)
LD_LIBRARY_PATH=$libdir "$tmp/pc_c"
"$tmp/pc_cpp"
# albers-cpp states no language standard: the consumer's own choice stands.
if pkg-config --cflags albers-cpp | grep -q -- '-std='; then
  echo "albers-cpp.pc sets a language standard" >&2
  exit 1
fi

step "-I\$prefix/include alone"
cc -o "$tmp/inc_c" "$src/tests/install/consumer.c" -I"$prefix/include" -L"$libdir" -lalbers -lm
c++ -std=c++20 -DALBERS_INSTALLED_LAYOUT -o "$tmp/inc_cpp" "$src/tests/install/consumer.cpp" \
  -I"$prefix/include" "$libdir/libalbers_gis.a" "$libdir/libalbers_projection.a" -pthread
LD_LIBRARY_PATH=$libdir "$tmp/inc_c"
"$tmp/inc_cpp"
# As the README says: a program finds libalbers.so.1 of a prefix by its
# rpath, without LD_LIBRARY_PATH.
cc -o "$tmp/rpath_c" "$src/tests/install/consumer.c" -I"$prefix/include" -L"$libdir" -lalbers -lm \
  -Wl,-rpath,"$libdir"
env -u LD_LIBRARY_PATH "$tmp/rpath_c"

step "the installed headers: plain C++20, no kernel"
inc=$prefix/include
for internal in kernel math; do
  if [[ -e $inc/albers/projection/$internal ]]; then
    echo "projection/$internal/ is installed: it is internal" >&2
    exit 1
  fi
done
# Compiler extensions a C++20 compiler need not know: none in the whole
# tree, and in the C++ headers not even GNU attributes (alb.h marks its
# exports visible where the compiler is GCC or Clang).
if grep -rnE '__asm__|vector_size|#[[:space:]]*pragma[[:space:]]+GCC' "$inc" ||
   grep -rnE '__attribute__|\[\[gnu::' "$inc/albers"; then
  echo "the installed headers use compiler extensions (above)" >&2
  exit 1
fi
for cxx in g++ clang++; do
  "$cxx" -std=c++20 -Wall -Wextra -pedantic -Wundef -Wshadow -Wconversion -Werror \
    -DALBERS_INSTALLED_LAYOUT \
    -o "$tmp/strict_$cxx" "$src/tests/install/consumer.cpp" -I"$inc" \
    "$libdir/libalbers_gis.a" "$libdir/libalbers_projection.a" -pthread
  "$tmp/strict_$cxx"
  # Below C++20 every public header stops at its first line, with one
  # message that says why.
  for header in $(cd "$inc" && find albers/projection albers/gis -name '*.h' | sort); do
    if out=$("$cxx" -std=c++17 -fsyntax-only -x c++ - -I"$inc" <<<"#include <$header>" 2>&1); then
      echo "$cxx -std=c++17 accepts $header" >&2
      exit 1
    fi
    errors=$(grep -c 'error:' <<<"$out" || true)
    if ! grep -q 'needs C++20' <<<"$out" || [[ $errors -gt 2 ]]; then
      echo "$cxx -std=c++17 on $header: $errors errors, not the one message:" >&2
      echo "$out" >&2
      exit 1
    fi
  done
done

step "the installed albers command and its manual page"
"$prefix/bin/albers" --version
gzip -t "$prefix/share/man/man1/albers.1.gz"
cmp <(gzip -dc "$prefix/share/man/man1/albers.1.gz") "$src/command/albers.1"
echo "55.7558 37.6173 Moscow" | "$prefix/bin/albers" --lat0 0 --lon0 100 --lat1 52 --lat2 64 --ellipsoid krassovsky

step "a plain configure asks for none of the test tools"
cmake -S "$src" -B "$tmp/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >/dev/null

step "add_subdirectory"
cmake_consumer "$src/tests/install/subdir" "$tmp/subdir" -DALBERS_SOURCE_DIR="$src"

step "Debian package"
(cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null)
deb=$(ls "$tmp"/deb/albers_*.deb)
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends'
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless \
  --log=/dev/null -i "$deb" >/dev/null
# Debian's places: the multiarch library directory, a gzipped manual
# page, the documentation under the package's name.
multiarch=$(gcc -print-multiarch)
files=$(dpkg --root="$root" -L albers)
for want in /usr/bin/albers "/usr/lib/$multiarch/libalbers.so.1" \
            /usr/share/man/man1/albers.1.gz /usr/share/doc/albers/LICENSE; do
  if ! grep -qx "$want" <<<"$files"; then
    echo "the Debian package lacks $want; it holds:" >&2
    echo "$files" >&2
    exit 1
  fi
done
if grep -E '^/usr/lib/lib|^/usr/share/doc/Albers' <<<"$files"; then
  echo "the Debian package has files outside Debian's places (above)" >&2
  exit 1
fi
LD_LIBRARY_PATH=$(dirname "$(find "$root/usr" -name 'libalbers.so.1')") \
  "$root/usr/bin/albers" --version
echo "install checks passed"
