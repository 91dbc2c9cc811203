#!/usr/bin/env bash
# The three ways the docs give to install the albers package, each into a
# scratch place, each followed by an import from outside the source tree:
#   1. cmake --install <build> --component python, into a temporary prefix;
#   2. pip install --no-build-isolation --no-index ./python, into a virtual
#      environment that sees Debian's NumPy, from a copy of the sources (so
#      that setuptools' files land in the copy);
#   3. pip wheel --no-build-isolation --no-index ./python, and that wheel
#      (with its type stubs) installed into a second environment.
# Usage: check_install.sh PYTHON BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
python=$1 build=$2 src=$3 version=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Moscow on the Russia conic (Krassovsky 1940), against PROJ's aea on the
# same axes: x -3374132.708697, y 7295224.758861 (the ten-decimal pi moves
# it by up to 0.25 mm).
probe='
import os, sys, albers
assert albers.__file__.startswith(sys.argv[1]), albers.__file__
for name in ("py.typed", "__init__.pyi", "_arrays.py", "_containers.py"):
    assert os.path.isfile(os.path.join(os.path.dirname(albers.__file__), name)), name
assert albers.__version__ == sys.argv[2], albers.__version__
x, y = albers.Projection(0, 100, 52, 64).forward(55.7558, 37.6173)
assert abs(x + 3374132.708697) < 2.5e-4 and abs(y - 7295224.758861) < 2.5e-4, (x, y)
print("albers", albers.__version__, "from", albers.__file__)
'

echo "== cmake --install --component python"
cmake --install "$build" --component python --prefix "$scratch/prefix"
site=$(find "$scratch/prefix" -name __init__.py -path '*/albers/*' -printf '%h\n')
site=${site%/albers}
(cd "$scratch" && PYTHONPATH=$site "$python" -c "$probe" "$site" "$version")

echo "== pip install --no-build-isolation --no-index ./python"
mkdir "$scratch/src"
cp -r "$src/CMakeLists.txt" "$src/LICENSE" "$src/cmake" "$src/projection" "$src/exports" \
  "$src/gis" "$src/python" "$scratch/src/"
rm -rf "$scratch/src/python/build" "$scratch/src/python"/*.egg-info
"$python" -m venv --system-site-packages "$scratch/venv"
(cd "$scratch/src" && "$scratch/venv/bin/python" -m pip install -q --no-build-isolation \
  --no-index ./python)
(cd "$scratch" && "$scratch/venv/bin/python" -c "$probe" "$scratch/venv" "$version")

echo "== pip wheel --no-build-isolation --no-index ./python"
rm -rf "$scratch/src/python/build" "$scratch/src/python"/*.egg-info
(cd "$scratch/src" && "$scratch/venv/bin/python" -m pip wheel -q --no-build-isolation \
  --no-index --no-deps -w "$scratch/wheels" ./python)
wheel=$(ls "$scratch/wheels"/albers-"$version"-*.whl)
echo "built $(basename "$wheel")"
"$python" -m venv --system-site-packages "$scratch/wheel-venv"
"$scratch/wheel-venv/bin/python" -m pip install -q --no-index "$wheel"
(cd "$scratch" && "$scratch/wheel-venv/bin/python" -c "$probe" "$scratch/wheel-venv" "$version")
