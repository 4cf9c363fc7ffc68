# The release history (releases.txt) read into CMake variables, and the
# metainfo's <releases> and the Debian changelog made from it.
#
# kelvane_read_releases(FILE VERSION): reads FILE and fails, naming FILE, when
# a line is malformed, the dates do not fall from one release to the next, or
# VERSION is not the newest release. Sets in the caller:
#   KELVANE_RELEASES           the versions, newest first
#   KELVANE_RELEASE_<v>_DATE   YYYY-MM-DD
#   KELVANE_RELEASE_<v>_NOTES  the note lines, without their indent
# kelvane_release_rfc2822(DATE OUT): "Tue, 22 Dec 2026 12:00:00 +0000", noon UTC.
# kelvane_release_epoch(DATE OUT): the seconds since 1970 of that noon.
# kelvane_metainfo_releases(OUT) and kelvane_debian_changelog(PACKAGE MAINTAINER OUT):
#   the texts, from the variables kelvane_read_releases set.
#
# As a script (cmake -DRELEASES=FILE -DVERSION=V -P Releases.cmake) it reads
# FILE and prints the versions, so that its checks can be tried on a file.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(kelvane_read_releases file version)
  file(STRINGS ${file} lines)
  set(versions "")
  set(current "")
  set(previous_date "")
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(line MATCHES "^([0-9][0-9A-Za-z.+~-]*) ([0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9])$")
      set(current ${CMAKE_MATCH_1})
      set(date ${CMAKE_MATCH_2})
      if(current IN_LIST versions)
        message(FATAL_ERROR "${file}:${line_number}: release ${current} is listed twice")
      endif()
      if(previous_date AND date STRGREATER previous_date)
        message(FATAL_ERROR "${file}:${line_number}: release ${current} of ${date} is listed below a release of "
          "${previous_date}; the newest release comes first")
      endif()
      set(previous_date ${date})
      list(APPEND versions ${current})
      set(KELVANE_RELEASE_${current}_DATE ${date} PARENT_SCOPE)
      set(notes_${current} "")
    elseif(line MATCHES "^[ \t]+(.*[^ \t])[ \t]*$" AND current)
      list(APPEND notes_${current} "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${file}:${line_number}: expected \"VERSION YYYY-MM-DD\" or an indented note line, found: ${line}")
    endif()
  endforeach()
  foreach(v IN LISTS versions)
    if(NOT notes_${v})
      message(FATAL_ERROR "${file}: release ${v} has no notes")
    endif()
    set(KELVANE_RELEASE_${v}_NOTES "${notes_${v}}" PARENT_SCOPE)
  endforeach()
  list(GET versions 0 newest)
  if(NOT version IN_LIST versions)
    message(FATAL_ERROR "${file} has no release ${version}, the project's version: add it at the top, with its date and notes")
  elseif(NOT newest STREQUAL version)
    message(FATAL_ERROR "${file}: the newest release is ${newest}, but the project's version is ${version}")
  endif()
  set(KELVANE_RELEASES ${versions} PARENT_SCOPE)
endfunction()

# The days since 1970-01-01 of a YYYY-MM-DD date (proleptic Gregorian).
function(_kelvane_days_since_1970 date out)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" ignored ${date})
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  # Counted from March, so that a leap day ends the year.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(kelvane_release_rfc2822 date out)
  _kelvane_days_since_1970(${date} days)
  math(EXPR weekday "(${days} + 4) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  list(GET weekdays ${weekday} weekday)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" ignored ${date})
  math(EXPR month "${CMAKE_MATCH_2} - 1")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${month} month)
  set(${out} "${weekday}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} 12:00:00 +0000" PARENT_SCOPE)
endfunction()

function(kelvane_release_epoch date out)
  _kelvane_days_since_1970(${date} days)
  math(EXPR seconds "${days} * 86400 + 43200")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(kelvane_metainfo_releases out)
  set(text "")
  foreach(v IN LISTS KELVANE_RELEASES)
    list(JOIN KELVANE_RELEASE_${v}_NOTES " " notes)
    string(REPLACE "&" "&amp;" notes "${notes}")
    string(REPLACE "<" "&lt;" notes "${notes}")
    string(REPLACE ">" "&gt;" notes "${notes}")
    string(APPEND text
      "    <release version=\"${v}\" date=\"${KELVANE_RELEASE_${v}_DATE}\">\n"
      "      <description>\n"
      "        <p>${notes}</p>\n"
      "      </description>\n"
      "    </release>\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kelvane_debian_changelog package maintainer out)
  set(text "")
  foreach(v IN LISTS KELVANE_RELEASES)
    kelvane_release_rfc2822(${KELVANE_RELEASE_${v}_DATE} date)
    list(JOIN KELVANE_RELEASE_${v}_NOTES "\n    " notes)
    if(text)
      string(APPEND text "\n")
    endif()
    string(APPEND text "${package} (${v}) stable; urgency=medium\n\n  * ${notes}\n\n -- ${maintainer}  ${date}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kelvane_read_releases(${RELEASES} ${VERSION})
  message("${KELVANE_RELEASES}")
endif()
