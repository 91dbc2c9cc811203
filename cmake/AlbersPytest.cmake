# One runner for every Python test: pytest, on the interpreter that
# find_package(Python3) chose (Debian's, which has NumPy, pyproj and mpmath).
#
#   albers_add_pytest(NAME <test> FILES <file>... [ENVIRONMENT <VAR=value>...])
#
# The first file's folder is pytest's root directory.  A file that collects
# no test fails (pytest's exit status 5), warnings are errors, and nothing is
# cached or compiled into the source tree.
function(albers_add_pytest)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "FILES;ENVIRONMENT")
  if(NOT Python3_EXECUTABLE)
    message(FATAL_ERROR "albers_add_pytest(${arg_NAME}): find_package(Python3) first")
  endif()
  list(GET arg_FILES 0 first)
  get_filename_component(rootdir ${first} DIRECTORY)
  add_test(NAME ${arg_NAME}
    COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider -W error
            --rootdir=${rootdir} ${arg_FILES})
  set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT
    "PYTHONDONTWRITEBYTECODE=1;PYTEST_DISABLE_PLUGIN_AUTOLOAD=1;${arg_ENVIRONMENT}")
endfunction()
