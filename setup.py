"""Builds the Python module inhibition for pip with the project's own CMake,
into the interpreter that runs pip, with its type stubs beside it. Nothing is
fetched: CMake, Ninja, pybind11, NumPy and setuptools come from Debian's
packages (scripts/setup.sh), hence pip's --no-build-isolation."""

import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version in the project's CMakeLists.txt."""
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(\w+ VERSION ([\d.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Builds the module's target with CMake instead of compiling sources."""

    def build_extension(self, extension):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(build), "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=Release", f"-DPython3_EXECUTABLE={sys.executable}",
             "-DINHIBITION_BUILD_PYTHON=ON", "-DINHIBITION_BUILD_UI=OFF",
             "-DINHIBITION_BUILD_TESTS=OFF", "-DINHIBITION_BUILD_BENCH=OFF"],
            check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "inhibition_python"],
                       check=True)
        module = pathlib.Path(self.get_ext_fullpath(extension.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        built = build / "python"
        shutil.copy2(built / module.name, module)
        for stub in ("inhibition.pyi", "py.typed"):
            shutil.copy2(built / stub, module.parent / stub)


setup(
    version=project_version(),
    ext_modules=[Extension("inhibition", sources=[])],
    packages=[],  # the module alone: nothing of src/ is a Python package
    cmdclass={"build_ext": CMakeBuild},
    # Not build/: that is CMake's.
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
)
