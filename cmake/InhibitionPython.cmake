# The Python module: built where Debian's Python 3, NumPy and pybind11 are
# found, unless INHIBITION_BUILD_PYTHON says otherwise.

# Debian's interpreter, which has Debian's numpy, rather than whatever
# python3 comes first on PATH.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module NumPy QUIET)
if(Python3_FOUND)
  find_package(pybind11 CONFIG QUIET)
endif()

set(python_found OFF)
if(Python3_FOUND AND pybind11_FOUND AND NOT INHIBITION_BUILD_FUZZ)
  set(python_found ON)
endif()
option(INHIBITION_BUILD_PYTHON "Build the Python module" ${python_found})

if(INHIBITION_BUILD_PYTHON)
  if(NOT Python3_FOUND OR NOT pybind11_FOUND)
    message(FATAL_ERROR "The Python module needs Python 3 with NumPy and pybind11 "
                        "(python3-dev, python3-numpy, pybind11-dev: scripts/setup.sh)")
  endif()
  # The layers are linked into the module, a shared object, as well as into
  # the programs. Without semantic interposition the compiler still inlines
  # and calls directly within them, as in the programs' position-independent
  # code.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fno-semantic-interposition)
  # The interpreter's own place for modules installed by hand: on Debian
  # /usr/local/lib/python3.X/dist-packages, not the packages' directory.
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c "import sysconfig; print(sysconfig.get_path('platlib'))"
    OUTPUT_VARIABLE python_platlib OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(INHIBITION_PYTHON_INSTALL_DIR "${python_platlib}"
      CACHE PATH "Where the Python module is installed (default: the interpreter's site-packages)")
else()
  message(STATUS "Python module not built: it needs Python 3 with NumPy and pybind11 "
                 "(python3-dev, python3-numpy, pybind11-dev: scripts/setup.sh)")
endif()
