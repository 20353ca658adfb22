# AdPlug and libbinio for the page, compiled by emcc from the Debian source packages that
# scripts/debian-sources.sh unpacked into KOV_WEB_SOURCES (the versions the native build
# links). Only what the program uses: the HSC player, the four OPL emulators offered, the
# file provider and the memory stream; not AdPlug's registry of every format.
set(KOV_WEB_SOURCES "" CACHE PATH "where scripts/debian-sources.sh put the AdPlug and libbinio sources")
set(adplug_src ${KOV_WEB_SOURCES}/src/adplug/src)
set(binio_src ${KOV_WEB_SOURCES}/src/libbinio/src)
if(NOT EXISTS ${adplug_src}/hsc.cpp OR NOT EXISTS ${binio_src}/binio.h.in)
  message(FATAL_ERROR "no AdPlug or libbinio sources in '${KOV_WEB_SOURCES}' (make web fetches them)")
endif()

# The headers at the paths the program includes them by (<adplug/hsc.h>, <binstr.h>), and
# libbinio's configured header: strings on, iostreams off, plain double for its floats.
set(adplug_include ${CMAKE_BINARY_DIR}/adplug-include)
file(MAKE_DIRECTORY ${adplug_include}/adplug)
file(GLOB adplug_headers ${adplug_src}/*.h)
file(COPY ${adplug_headers} DESTINATION ${adplug_include}/adplug)
file(COPY ${binio_src}/binfile.h ${binio_src}/binstr.h ${binio_src}/binwrap.h DESTINATION ${adplug_include})
file(READ ${binio_src}/binio.h.in binio_h)
foreach(setting "ENABLE_STRING@;1" "ENABLE_IOSTREAM@;0" "ISO_STDLIB@;1" "WITH_MATH@;1" "TYPE_INT@;long long"
                "TYPE_FLOAT@;double")
  list(GET setting 0 name)
  list(GET setting 1 value)
  string(REPLACE "@${name}" "${value}" binio_h "${binio_h}")
endforeach()
# Written only when it changes, so that configuring again rebuilds nothing.
file(WRITE ${adplug_include}/binio.h.new "${binio_h}")
configure_file(${adplug_include}/binio.h.new ${adplug_include}/binio.h COPYONLY)

add_library(kov_adplug STATIC
  ${binio_src}/binio.cpp
  ${binio_src}/binfile.cpp
  ${binio_src}/binstr.cpp
  ${adplug_src}/player.cpp
  ${adplug_src}/hsc.cpp
  ${adplug_src}/fprovide.cpp
  ${adplug_src}/debug.c
  ${adplug_src}/nemuopl.cpp
  ${adplug_src}/nukedopl.c
  ${adplug_src}/woodyopl.cpp
  ${adplug_src}/adlibemu.c
  ${adplug_src}/emuopl.cpp
  ${adplug_src}/fmopl.c
  ${CMAKE_CURRENT_LIST_DIR}/adplug_registry.cpp
)
target_include_directories(kov_adplug SYSTEM PUBLIC ${adplug_include})
target_include_directories(kov_adplug PRIVATE ${adplug_include}/adplug)
# Their code, their dialect (register variables, stricmp as AdPlug's own build defines it);
# our warnings are for our code.
set_source_files_properties(${binio_src}/binio.cpp ${binio_src}/binfile.cpp ${binio_src}/binstr.cpp
  ${adplug_src}/player.cpp ${adplug_src}/hsc.cpp ${adplug_src}/fprovide.cpp ${adplug_src}/nemuopl.cpp
  ${adplug_src}/woodyopl.cpp ${adplug_src}/emuopl.cpp
  PROPERTIES COMPILE_OPTIONS "-std=c++14;-w")
set_source_files_properties(${adplug_src}/debug.c ${adplug_src}/nukedopl.c ${adplug_src}/adlibemu.c
  ${adplug_src}/fmopl.c PROPERTIES COMPILE_OPTIONS "-w")
target_compile_definitions(kov_adplug PRIVATE stricmp=strcasecmp)
# Their folder's path stays out of the page, wherever make web put them.
target_compile_options(kov_adplug PRIVATE -ffile-prefix-map=${KOV_WEB_SOURCES}=web-sources)
