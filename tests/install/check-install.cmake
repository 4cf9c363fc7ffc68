# Installs the build into a fresh DESTDIR (prefix /usr) and checks it.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DAPP_ID=... -DVERSION=... -DMODULES_DIR=...
#         -DMODE=files|metadata -P check-install.cmake
# files:    the installed files are exactly the expected ones; the programs
#           are executable; the metainfo carries the version.
# metadata: desktop-file-validate and "appstreamcli validate --no-net" accept
#           the desktop entry and the metainfo (says SKIPPED when they are missing).
file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(desktop usr/share/applications/${APP_ID}.desktop)
set(metainfo usr/share/metainfo/${APP_ID}.metainfo.xml)
set(mime usr/share/mime/packages/${APP_ID}.xml)

if(MODE STREQUAL "files")
  set(expected
    usr/bin/gps-kelvane
    usr/bin/kelvane-calc
    usr/libexec/gps-kelvane/kelvane-calc-full
    usr/${MODULES_DIR}/kelvane-gps.so
    usr/${MODULES_DIR}/kelvane-print.so
    usr/${MODULES_DIR}/kelvane-share.so
    ${desktop}
    ${metainfo}
    ${mime}
    usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
    usr/share/icons/hicolor/48x48/apps/${APP_ID}.png
    usr/share/icons/hicolor/128x128/apps/${APP_ID}.png
    usr/share/icons/hicolor/256x256/apps/${APP_ID}.png
    usr/share/gps-kelvane/help.txt
    usr/share/gps-kelvane/readme.txt
    usr/share/man/man1/gps-kelvane.1.gz
    usr/share/man/man1/kelvane-calc.1.gz
    usr/share/doc/gps-kelvane/LICENSE
    usr/share/doc/gps-kelvane/README
    usr/share/doc/gps-kelvane/changelog.gz
    usr/share/doc/gps-kelvane/copyright)
  file(GLOB courses RELATIVE ${SOURCE_DIR}/courses ${SOURCE_DIR}/courses/*.crs)
  foreach(course ${courses})
    list(APPEND expected usr/share/gps-kelvane/courses/${course})
  endforeach()
  file(GLOB_RECURSE installed RELATIVE ${root} LIST_DIRECTORIES false ${root}/*)
  list(SORT expected)
  list(SORT installed)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  set(extra ${installed})
  list(REMOVE_ITEM extra ${expected})
  if(missing OR extra)
    list(JOIN missing "\n  " missing)
    list(JOIN extra "\n  " extra)
    message(FATAL_ERROR "installed files differ from the expected ones\nmissing:\n  ${missing}\nnot expected:\n  ${extra}")
  endif()
  execute_process(COMMAND sh -c "test -x \"$1\"" sh ${root}/usr/bin/gps-kelvane RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "usr/bin/gps-kelvane is not executable")
  endif()
  list(GET courses 0 course)
  execute_process(COMMAND ${root}/usr/bin/kelvane-calc ${root}/usr/share/gps-kelvane/courses/${course} --lengths
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed kelvane-calc failed on the installed ${course}:\n${out}")
  endif()
  file(READ ${root}/${metainfo} xml)
  if(NOT xml MATCHES "<release version=\"${VERSION}\"")
    message(FATAL_ERROR "the metainfo has no release ${VERSION}")
  endif()
  list(LENGTH installed count)
  message("installed as expected: ${count} files")
elseif(MODE STREQUAL "metadata")
  find_program(validate_desktop desktop-file-validate)
  find_program(appstreamcli appstreamcli)
  if(NOT validate_desktop OR NOT appstreamcli)
    message("SKIPPED: checking the desktop metadata needs desktop-file-validate and appstreamcli (Debian: desktop-file-utils appstream)")
    return()
  endif()
  foreach(check "${validate_desktop};${root}/${desktop}" "${appstreamcli};validate;--no-net;${root}/${metainfo}")
    execute_process(COMMAND ${check} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    list(JOIN check " " command)
    if(NOT status EQUAL 0 OR out MATCHES "(^|\n)(E|W):|error:|warning:")
      message(FATAL_ERROR "${command} failed:\n${out}")
    endif()
    message("${command}: accepted")
  endforeach()
  # The set-up file type: the desktop's database takes it and names *.kvset
  # (its note that the folder is not on the search path is expected).
  find_program(update_mime update-mime-database)
  if(update_mime)
    set(mime_db ${CMAKE_CURRENT_BINARY_DIR}/mime-check)
    file(REMOVE_RECURSE ${mime_db})
    file(COPY ${root}/${mime} DESTINATION ${mime_db}/packages)
    execute_process(COMMAND ${update_mime} ${mime_db} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(READ ${mime_db}/globs2 globs)
    file(REMOVE_RECURSE ${mime_db})
    if(NOT status EQUAL 0 OR NOT globs MATCHES "application/x-kelvane-setup:\\*\\.kvset")
      message(FATAL_ERROR "update-mime-database does not take ${mime}:\n${out}\n${globs}")
    endif()
    message("update-mime-database ${mime}: accepted")
  else()
    message("SKIPPED: checking the set-up file type needs update-mime-database (Debian: shared-mime-info)")
  endif()
else()
  message(FATAL_ERROR "MODE must be files or metadata")
endif()
