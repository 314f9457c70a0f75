cmake_minimum_required(VERSION 3.25)
# cmake -P: assembles and signs the per-user installer of a build.
#   -DBUILD_DIR= -DNAME= -DVERSION= -DAPP_ID= -DBINDIR=<the install rules' bin folder>
#   -DPROGRAM=<installer script> -DSEED=<seed file>
#   [-DUPDATE_KEY=<the deployment's updateKey>] -DTOOL=<installer-tool> -DOUTPUT=<file.run>
# The payload is the client's install component as `cmake --install --strip` lays it out.
set(work "${BUILD_DIR}/installer-work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(stage "${work}/stage")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${stage}" --component client
          --strip
  OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "installing the client into ${stage} failed")
endif()
# The installer's program finds the client in bin/, wherever the install rules put it.
if(NOT BINDIR STREQUAL "bin")
  file(MAKE_DIRECTORY "${stage}/bin")
  file(RENAME "${stage}/${BINDIR}/${NAME}" "${stage}/bin/${NAME}")
endif()
# The metainfo, man page and Debian documents stay out of the payload: a per-user install
# has no use for them.
file(REMOVE_RECURSE "${stage}/share/metainfo" "${stage}/share/man" "${stage}/share/doc")

# The Debian package of every library the client loads, for the installer to name what is
# missing. Sonames the package database does not know are left out.
execute_process(COMMAND ldd "${stage}/bin/${NAME}" OUTPUT_VARIABLE ldd_out RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd cannot read ${stage}/bin/${NAME}")
endif()
string(REGEX MATCHALL "[^\n\t ]+ => /[^\n\t ]+" pairs "${ldd_out}")
set(paths "")
set(sonames "")
foreach(pair IN LISTS pairs)
  string(REGEX MATCH "^([^ ]+) => ([^ ]+)$" _ "${pair}")
  set(soname "${CMAKE_MATCH_1}")
  file(REAL_PATH "${CMAKE_MATCH_2}" real)
  list(APPEND sonames "${soname}")
  # With /usr merged, ldd and the package database may name either form of a path.
  set(forms "${CMAKE_MATCH_2}" "${real}")
  foreach(p IN LISTS forms)
    if(p MATCHES "^/usr(/.*)$")
      list(APPEND forms "${CMAKE_MATCH_1}")
    else()
      list(APPEND forms "/usr${p}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES forms)
  list(APPEND paths ${forms})
  set(forms_${soname} ${forms})
endforeach()
set(table "")
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY AND paths)
  execute_process(COMMAND "${DPKG_QUERY}" -S ${paths} OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REPLACE "\n" ";" owners "${owners}")
  foreach(soname IN LISTS sonames)
    foreach(line IN LISTS owners)
      # "libgtk-3-0:amd64: /usr/lib/x86_64-linux-gnu/libgtk-3.so.0"
      if(line MATCHES "^([^:, ]+)(:[a-z0-9]+)?: (.+)$")
        set(package "${CMAKE_MATCH_1}")
        if("${CMAKE_MATCH_3}" IN_LIST forms_${soname})
          string(APPEND table "${soname} ${package}\n")
          break()
        endif()
      endif()
    endforeach()
  endforeach()
endif()
file(WRITE "${work}/libraries" "${table}")

# A reproducible payload: names sorted, owner root, times fixed.
execute_process(
  COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -C "${stage}" -cf - .
  COMMAND gzip -9n
  OUTPUT_FILE "${work}/payload.tar.gz" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "packing the payload failed")
endif()

set(key_option "")
if(UPDATE_KEY)
  set(key_option --update-key "${UPDATE_KEY}")
endif()
execute_process(
  COMMAND "${TOOL}" assemble --product "${NAME}" --version "${VERSION}" --app-id "${APP_ID}"
          --program "${PROGRAM}" --payload "${work}/payload.tar.gz"
          --libraries "${work}/libraries" --seed "${SEED}" ${key_option} --output "${OUTPUT}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the installer could not be assembled")
endif()
file(REMOVE_RECURSE "${work}")
