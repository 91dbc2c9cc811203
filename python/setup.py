"""Builds and installs the albers package with pip, offline:

    pip install --no-build-isolation ./python

The extension is built by the project's own CMake build (the library's
sources one directory up), so its bits are those of the module's; setuptools
only places the result.  Needs cmake, a C++20 compiler, pybind11 and NumPy
(Debian: cmake g++ pybind11-dev python3-dev python3-numpy python3-setuptools)."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Albers VERSION (\S+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project with only the Python package switched on and
    copies the extension module it builds to where setuptools wants it."""

    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        jobs = str(min(8, os.cpu_count() or 1))
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DALBERS_BUILD_PYTHON=ON", "-DALBERS_BUILD_TOOLS=OFF", "-DALBERS_BUILD_TESTS=OFF",
            "-DALBERS_BUILD_BENCHMARKS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "albers_python",
                               "-j", jobs])
        name = pathlib.Path(self.get_ext_filename(ext.name)).name
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(build / "python" / "albers" / name, target)


setup(
    name="albers",
    version=project_version(),
    description="The Albers equal-area conic projection on NumPy arrays",
    license="MIT",
    packages=["albers"],
    package_data={"albers": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("albers._albers", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy"],
    python_requires=">=3.8",
    zip_safe=False,
)
