# The release history and what is made of it.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DAPP_ID=... -DWORK_DIR=... -P check-releases.cmake
# 1. The build's metainfo and Debian changelog hold every release of
#    packaging/releases.txt, newest first, each with its date.
# 2. The texts made of a small history: leap days and weekdays in the
#    changelog's dates, notes escaped in the XML.
# 3. A history that does not fit the project's version, or is malformed, stops
#    the build with a message naming the fault.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# 1. Every release, read here with a pattern of its own.
file(STRINGS ${SOURCE_DIR}/packaging/releases.txt lines REGEX "^[0-9][^ ]* [0-9-]+$")
file(READ ${BUILD_DIR}/packaging/${APP_ID}.metainfo.xml metainfo)
file(READ ${BUILD_DIR}/packaging/changelog changelog)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(last_in_metainfo -1)
set(last_in_changelog -1)
if(NOT lines)
  list(APPEND failures "releases.txt lists no release")
endif()
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^ ]+) (....)-(..)-(..)$" ignored "${line}")
  set(version ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_3} - 1")
  list(GET months ${month} month)
  set(rfc_date "${CMAKE_MATCH_4} ${month} ${CMAKE_MATCH_2}")
  string(FIND "${metainfo}" "<release version=\"${version}\" date=\"${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}\">" at)
  if(at LESS_EQUAL last_in_metainfo)
    list(APPEND failures "the metainfo lacks release ${version} of ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4} (or lists it out of order)")
  endif()
  set(last_in_metainfo ${at})
  string(REGEX MATCH "gps-kelvane \\(${version}\\) stable; urgency=medium\n\n  \\* [^\n]+\n(    [^\n]+\n)*\n -- [^\n]+ <[^\n]+>  [A-Z][a-z][a-z], ${rfc_date} 12:00:00 \\+0000\n" entry "${changelog}")
  string(FIND "${changelog}" "${entry}" at)
  if(NOT entry OR at LESS_EQUAL last_in_changelog)
    list(APPEND failures "the changelog lacks an entry of ${version} dated ${rfc_date} (or lists it out of order)")
  endif()
  set(last_in_changelog ${at})
endforeach()

# 2. The texts of a small history.
include(${SOURCE_DIR}/packaging/Releases.cmake)
file(WRITE ${WORK_DIR}/history.txt [[
# A comment, then two releases.
2.0.0 2024-02-29
  Laid on a leap day, with
  two lines of notes.

1.0.0 2000-03-01
  Marks & buoys <first>.
]])
kelvane_read_releases(${WORK_DIR}/history.txt 2.0.0)
kelvane_debian_changelog(gps-kelvane "Ann Example <ann@example.net>" made)
set(expected [[
gps-kelvane (2.0.0) stable; urgency=medium

  * Laid on a leap day, with
    two lines of notes.

 -- Ann Example <ann@example.net>  Thu, 29 Feb 2024 12:00:00 +0000

gps-kelvane (1.0.0) stable; urgency=medium

  * Marks & buoys <first>.

 -- Ann Example <ann@example.net>  Wed, 01 Mar 2000 12:00:00 +0000
]])
if(NOT made STREQUAL expected)
  list(APPEND failures "the changelog of the small history is\n${made}\ninstead of\n${expected}")
endif()
kelvane_metainfo_releases(made)
foreach(part
    "<release version=\"2.0.0\" date=\"2024-02-29\">\n      <description>\n        <p>Laid on a leap day, with two lines of notes.</p>"
    "<release version=\"1.0.0\" date=\"2000-03-01\">\n      <description>\n        <p>Marks &amp; buoys &lt;first&gt;.</p>")
  string(FIND "${made}" "${part}" at)
  if(at LESS 0)
    list(APPEND failures "the metainfo releases of the small history lack\n${part}\nin\n${made}")
  endif()
endforeach()
kelvane_release_epoch(2024-02-29 epoch)
if(NOT epoch EQUAL 1709208000)
  list(APPEND failures "noon of 2024-02-29 is ${epoch} s after 1970, not 1709208000")
endif()

# 3. Histories the build refuses: name, file, project version, message.
set(refusals
  "version without a release|1.0.0 2026-01-10\n  One.\n|1.1.0|has no release 1\\.1\\.0, the project's version"
  "version not the newest|1.1.0 2026-02-01\n  Two.\n1.0.0 2026-01-10\n  One.\n|1.0.0|newest release is 1\\.1\\.0, but the project's version is 1\\.0\\.0"
  "dates rising|1.1.0 2026-01-01\n  Two.\n1.0.0 2026-03-01\n  One.\n|1.1.0|:3: release 1\\.0\\.0 of 2026-03-01 is listed below a release of 2026-01-01"
  "release without notes|1.1.0 2026-02-01\n1.0.0 2026-01-10\n  One.\n|1.1.0|release 1\\.1\\.0 has no notes"
  "version listed twice|1.0.0 2026-02-01\n  Two.\n1.0.0 2026-01-10\n  One.\n|1.0.0|:3: release 1\\.0\\.0 is listed twice"
  "date in another form|1.0.0 10.01.2026\n  One.\n|1.0.0|:1: expected \"VERSION YYYY-MM-DD\"")
foreach(row IN LISTS refusals)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 content)
  list(GET row 2 version)
  list(GET row 3 message)
  string(REPLACE "\\n" "\n" content "${content}")
  string(MAKE_C_IDENTIFIER "${name}" file)
  file(WRITE ${WORK_DIR}/${file}.txt "${content}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRELEASES=${WORK_DIR}/${file}.txt -DVERSION=${version}
      -P ${SOURCE_DIR}/packaging/Releases.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps the lines of its messages.
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(status EQUAL 0)
    list(APPEND failures "${name}: accepted, with version ${version}")
  elseif(NOT out MATCHES "${file}\\.txt.*${message}")
    list(APPEND failures "${name}: refused without naming the file and \"${message}\":\n${out}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH lines count)
message("release history: ${count} releases in the metainfo and the changelog; its faults refused")
file(REMOVE_RECURSE ${WORK_DIR})
