# The Debian package, made by CPack's DEB generator from the same install rules as make
# install (make deb). Its runtime dependencies are found from the binaries by
# dpkg-shlibdeps; the copyright file and the changelog are installed by the rules above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovapply)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kovapply maintainers <kovapply@kov.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KOV membership application, a DOS text-mode program brought back")
# The extended description under the summary; CPack indents each line by one blank, so
# "." is an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kovapply is the membership application of the computer group KOV (Knights of
Void): a full-screen DOS text-mode program, brought back exactly on an emulated
PC with a VGA card in colour text mode and an AdLib. Someone who wants to join
reads about the group, fills in the form and gets the answers as one record in
APPLY.KOV; the program also shows the group's roster with smooth scrolling, two
help pages, and plays two FM tunes with level meters.
.
It runs in a window, in a terminal (with 24-bit, 256 or 16 colours, or raw code
page 437 for BBS clients) and headless with key scripts for tests.
.
The package also holds kovread, which shows the records of APPLY.KOV files as
text, JSON or CSV, checks them and follows an inbox, and kovapply-receive, a
CGI program that takes the applications the program's web page sends into
the inbox, with snippets for Apache, lighttpd and nginx.")
# Not "games": Debian keeps those in /usr/games, and kovapply is installed in bin (with
# kovread, a tool) wherever it is installed.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The web servers' snippets in /etc are the sysop's to change: conffiles, which an upgrade
# does not overwrite unasked.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/conffiles "${KOV_CONFFILES}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The binaries are stripped as dh_strip does, after they are put in the package's tree.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/strip-binaries.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
