# The Windows zip (make windows), in place of an install: the programs, the README and the
# licence, and what is linked into the programs with their licences, in one folder. Every
# file has the release date, the entries are in a fixed order and zip -X stores no other
# times or owners, so that a build gives the same bytes again. KOV_WEB_SOURCES is where
# scripts/windows-deps.sh put the libraries' sources.
find_program(ZIP zip REQUIRED)
find_program(TOUCH touch REQUIRED)
set(zip_name kovapply-${PROJECT_VERSION}-windows-x86_64)
set(zip_stage ${CMAKE_CURRENT_BINARY_DIR}/windows-zip)
set(zip_file ${CMAKE_BINARY_DIR}/${zip_name}.zip)

# The libraries' versions, from the source packages fetched (SOURCE=VERSION words) and the
# compiler's packages.
file(READ ${KOV_WEB_SOURCES}/sources.stamp source_versions)
foreach(source libsdl2 adplug libbinio)
  string(REGEX MATCH "(^| )${source}=([^ \n]+)" found "${source_versions}")
  set(${source}_version ${CMAKE_MATCH_2})
endforeach()
foreach(package mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version)
  list(APPEND compiler_versions "${version}")
endforeach()
list(GET compiler_versions 0 mingw_version)
list(GET compiler_versions 1 gcc_version)
configure_file(windows/THIRD-PARTY.txt.in ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt @ONLY)

# The licence: LICENSE where the project has one, else the copyright file there is.
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  set(licence ${CMAKE_SOURCE_DIR}/LICENSE)
  set(licence_name LICENSE.txt)
else()
  set(licence ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright)
  set(licence_name COPYRIGHT.txt)
endif()

# Each file: where it comes from, and its name in the zip.
set(zip_files
  "${CMAKE_SOURCE_DIR}/README.md=README.md"
  "${CMAKE_SOURCE_DIR}/kovread/README.md=README.kovread.md"
  "${CMAKE_SOURCE_DIR}/CHANGELOG.md=CHANGELOG.md"
  "${licence}=${licence_name}"
  "${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt=THIRD-PARTY.txt"
  "${KOV_WEB_SOURCES}/src/libsdl2/LICENSE.txt=licences/SDL2.txt"
  "${KOV_WEB_SOURCES}/src/adplug/COPYING=licences/LGPL-2.1.txt"
  "/usr/share/doc/mingw-w64-x86-64-dev/copyright=licences/mingw-w64.txt"
  "$<TARGET_FILE:kovread>=kovread.exe")
if(TARGET kovapply)
  list(APPEND zip_files "$<TARGET_FILE:kovapply>=kovapply.exe")
endif()
set(copy_commands)
set(zip_entries)
set(zip_sources)
foreach(entry IN LISTS zip_files)
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} source)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 name)
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy ${source} ${zip_stage}/${zip_name}/${name})
  list(APPEND zip_entries ${zip_name}/${name})
  list(APPEND zip_sources ${source})
endforeach()
list(SORT zip_entries)
add_custom_command(
  OUTPUT ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_stage}/${zip_name}/licences
  ${copy_commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_stage} ${TOUCH} -d "${KOV_RELEASE_DATE} 00:00:00 UTC" ${zip_entries}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_stage} ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -q ${zip_file} ${zip_entries}
  DEPENDS ${zip_sources} kovread
  COMMENT "Packing ${zip_name}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${zip_file})
