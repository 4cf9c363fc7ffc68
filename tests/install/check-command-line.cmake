# gps-kelvane --help and --version answer on standard output and end, with
# no display to open a window on.
#   cmake -DPROGRAM=... -DVERSION=... -P check-command-line.cmake
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)

# Each case: the arguments (separated by ","), "=", and a regular expression
# for the whole standard output. "-reverse" is one of Qt's own options.
set(cases
  "--version=^gps-kelvane ${VERSION}\n$"
  "--help=^usage: gps-kelvane \\[FILE\\.kvset\\]\n.*\n  -h, --help +show this help\n  --version +show the program version\n$"
  "-h=^usage: gps-kelvane \\[FILE\\.kvset\\]\n"
  "-reverse,--version=^gps-kelvane ${VERSION}\n$")
foreach(case ${cases})
  string(FIND "${case}" "=" at)
  string(SUBSTRING "${case}" 0 ${at} args)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${case}" ${at} -1 expected)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${no_display} ${PROGRAM} ${args} TIMEOUT 20
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "${expected}" OR NOT err STREQUAL "")
    message(FATAL_ERROR "gps-kelvane ${args}: status ${status}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  message("gps-kelvane ${args}: answered")
endforeach()

# Output that cannot be written is a failure.
if(EXISTS /dev/full)
  execute_process(COMMAND ${no_display} ${PROGRAM} --version OUTPUT_FILE /dev/full TIMEOUT 20
    RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT err MATCHES "cannot write to standard output")
    message(FATAL_ERROR "gps-kelvane --version >/dev/full: status ${status}, stderr: ${err}")
  endif()
  message("gps-kelvane --version >/dev/full: status 1")
endif()
