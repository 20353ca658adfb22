# Writes the page's own files into OUT (cmake -P, after the program is linked): the static
# ones as they are, and the templates (index.html, crt.js, the service worker) with @BUILD@,
# the build's name, a hash of every file the page loads, so that a new build is a new service
# worker and the browsers that keep the page fetch it anew; with the versions of the
# AdPlug and libbinio sources the program was built from; and with the CRT look's shader
# as a string for a script (@KOV_CRT_SHADER@).
#   cmake -DSOURCE=web/page -DOUT=DIR -DSTATIC=a;b -DTEMPLATES=c;d -DICONS=e;f (made in OUT)
#         -DADPLUG_VERSION=V -DLIBBINIO_VERSION=V -DCRT_SHADER=host/pixels/crt.glsl
#         -P web/page_files.cmake
set(loaded kovapply.js kovapply.wasm ${ICONS})
set(digests "")
foreach(file ${STATIC} ${TEMPLATES})
  file(SHA256 ${SOURCE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
foreach(file ${loaded})
  file(SHA256 ${OUT}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
file(SHA256 ${CRT_SHADER} digest)
string(APPEND digests "crt.glsl ${digest}\n")
string(APPEND digests "adplug ${ADPLUG_VERSION} libbinio ${LIBBINIO_VERSION}\n")
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 BUILD)

# What the service worker keeps: every file the page loads, the folder's own address first.
set(kept "'./'")
foreach(file ${TEMPLATES} ${STATIC} ${loaded})
  if(NOT file STREQUAL "service-worker.js")
    string(APPEND kept ", '${file}'")
  endif()
endforeach()
set(PAGE_FILES ${kept})

file(READ ${CRT_SHADER} KOV_CRT_SHADER)
string(REPLACE "\\" "\\\\" KOV_CRT_SHADER "${KOV_CRT_SHADER}")
string(REPLACE "\"" "\\\"" KOV_CRT_SHADER "${KOV_CRT_SHADER}")
string(REPLACE "\n" "\\n" KOV_CRT_SHADER "${KOV_CRT_SHADER}")

foreach(file ${STATIC})
  configure_file(${SOURCE}/${file} ${OUT}/${file} COPYONLY)
endforeach()
foreach(file ${TEMPLATES})
  configure_file(${SOURCE}/${file} ${OUT}/${file} @ONLY)
endforeach()
