# The release the build makes: its version must head both changelogs, packaging/debian/
# changelog (Debian's format) and CHANGELOG.md (the one people read), and both must give it
# the same day. kov_release(VERSION DEBIAN_CHANGELOG CHANGELOG_MD DATE_VARIABLE) stops the
# configure with what to add where they disagree, and sets DATE_VARIABLE to YYYY-MM-DD.
# As a script, for the test:
#   cmake -DVERSION=0.1.0 -DDEBIAN_CHANGELOG=... -DCHANGELOG_MD=... -P release.cmake
function(kov_release version debian_changelog changelog_md date_variable)
  file(STRINGS ${debian_changelog} lines)
  list(GET lines 0 head)
  if(NOT head MATCHES "^kovapply \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "packaging/debian/changelog: its first entry is not for version ${version}; "
                        "add one (dch -v ${version} -c packaging/debian/changelog)")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(day ${CMAKE_MATCH_1})
      set(month_name ${CMAKE_MATCH_2})
      set(year ${CMAKE_MATCH_3})
      break()
    endif()
  endforeach()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${month_name}" month)
  if(NOT DEFINED year OR month EQUAL -1)
    message(FATAL_ERROR "packaging/debian/changelog: the first entry has no trailer line with a date")
  endif()
  math(EXPR month "${month} + 1")
  string(LENGTH "${day}" day_length)
  if(day_length EQUAL 1)
    set(day "0${day}")
  endif()
  if(month LESS 10)
    set(month "0${month}")
  endif()
  set(date "${year}-${month}-${day}")

  # CHANGELOG.md: the first "## [VERSION] - DATE" heading below "## [Unreleased]".
  file(STRINGS ${changelog_md} headings REGEX "^## ")
  set(released "")
  foreach(heading IN LISTS headings)
    if(heading MATCHES "^## \\[?([0-9][^] ]*)\\]? - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      set(released "${CMAKE_MATCH_1} of ${CMAKE_MATCH_2}")
      break()
    endif()
  endforeach()
  if(NOT released STREQUAL "${version} of ${date}")
    if(released STREQUAL "")
      set(released "none")
    endif()
    message(FATAL_ERROR "CHANGELOG.md: its newest release (${released}) is not version ${version} of "
                        "${date}, as packaging/debian/changelog has it; give it its section, "
                        "\"## [${version}] - ${date}\"")
  endif()
  set(${date_variable} ${date} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kov_release(${VERSION} ${DEBIAN_CHANGELOG} ${CHANGELOG_MD} date)
  message(STATUS "release ${VERSION} of ${date}")
endif()
