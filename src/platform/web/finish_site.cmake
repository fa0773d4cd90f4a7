# Finishes a site folder: writes its service worker, whose cache is named for
# the contents of the files it keeps, and a gzip and a brotli copy beside
# every file but the pictures (PNG is compressed already).
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in [-DGZIP=gzip] [-DBROTLI=brotli] -P finish_site.cmake
if(NOT SITE OR NOT TEMPLATE)
  message(FATAL_ERROR "finish_site.cmake needs -DSITE=DIR and -DTEMPLATE=FILE")
endif()
if(NOT GZIP)
  set(GZIP gzip)
endif()
if(NOT BROTLI)
  set(BROTLI brotli)
endif()

file(GLOB old RELATIVE ${SITE} ${SITE}/*.gz ${SITE}/*.br)
foreach(name ${old})
  file(REMOVE ${SITE}/${name})
endforeach()

# What the page needs, in a fixed order: every file but the service worker
# and the link preview's picture, which only other sites fetch.
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names sw.js share.png)
list(SORT names)
set(digests "")
set(FL_SITE_FILES "")
foreach(name ${names})
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  if(FL_SITE_FILES)
    string(APPEND FL_SITE_FILES ", ")
  endif()
  string(APPEND FL_SITE_FILES "'${name}'")
endforeach()
string(SHA256 FL_SITE_HASH "${digests}")
string(SUBSTRING ${FL_SITE_HASH} 0 16 FL_SITE_HASH)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)

file(GLOB names RELATIVE ${SITE} ${SITE}/*)
foreach(name ${names})
  if(IS_DIRECTORY ${SITE}/${name} OR name MATCHES "\\.png$")
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -c ${name} WORKING_DIRECTORY ${SITE}
                  OUTPUT_FILE ${SITE}/${name}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${name}: ${failed}")
  endif()
  execute_process(COMMAND ${BROTLI} -q 11 -f -o ${name}.br ${name} WORKING_DIRECTORY ${SITE}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli ${name}: ${failed}")
  endif()
endforeach()
message(STATUS "site ${SITE}: cache fractal-landscape-${FL_SITE_HASH}")
