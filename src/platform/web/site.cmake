# The site: the page, the program's .js and .wasm, and the palettes inside
# the .wasm, all in build-web/site; nothing is fetched from elsewhere.
set(FL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(FL_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set_target_properties(fractal-landscape PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FL_SITE_DIR})
# The calls that the page's speed measurement times (?bench, tests/web/bench.mjs).
target_sources(fractal-landscape PRIVATE ${PROJECT_SOURCE_DIR}/bench/web/page_bench.cpp)
file(GLOB FL_SITE_PALETTES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/MAPS/*.MAP)
file(GLOB FL_PAGE_FILES CONFIGURE_DEPENDS ${FL_PAGE_DIR}/*)
target_link_options(fractal-landscape PRIVATE
  # The driver blocks (prompts, retraces, delays); ASYNCIFY turns each wait
  # into a return to the browser and a resumption afterwards.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IMPORTS=[fl_page_wait,fl_page_run_ended]
  -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/asyncify_remove.json
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # The page lists the palettes that are there, the files of its MAPS.
  -sEXPORTED_RUNTIME_METHODS=[FS]
  --js-library ${PROJECT_SOURCE_DIR}/src/platform/web/page_library.js
  # The palettes as files of the program's own file system, found by the
  # same case-insensitive lookup as on disk.
  --embed-file ${PROJECT_SOURCE_DIR}/MAPS@/MAPS)
# ASYNCIFY instruments every function that may be on the stack during a wait,
# and with exceptions (each call that may throw goes through JavaScript) that
# is nearly all of them, a quarter of the .wasm.  These never wait: the
# command line's parser, the page's own parsers of a view's text and key
# script, strings, the locale's facets, the file system's paths, and the C
# library's number conversions; none of them calls the platform, a callback
# of the program's or a std::function.
set(FL_ASYNCIFY_REMOVE
  "CLI::*"
  "fl::Parse*" "fl::Format*" "fl::ViewTextProblem*"
  "std::__2::basic_string*"
  "*std::__2::num_get*" "*std::__2::num_put*" "*std::__2::numpunct*"
  "*std::__2::money_*" "*std::__2::moneypunct*"
  "*std::__2::time_get*" "*std::__2::time_put*" "*std::__2::__time_get*"
  "*std::__2::codecvt*" "*std::__2::ctype*" "*std::__2::collate*" "*std::__2::messages*"
  "std::__2::locale*" "*std::__2::__fs::filesystem*"
  "strto*" "__floatscan" "*scanf*" "printf_core" "*printf*" "fmt_fp")
list(JOIN FL_ASYNCIFY_REMOVE "\", \"" FL_ASYNCIFY_REMOVE_JSON)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/asyncify_remove.json CONTENT "[\"${FL_ASYNCIFY_REMOVE_JSON}\"]\n")
set_property(TARGET fractal-landscape APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/asyncify_remove.json
  ${PROJECT_SOURCE_DIR}/src/platform/web/page_library.js ${FL_SITE_PALETTES})
set(FL_SITE_PAGE_OUTPUTS)
foreach(file ${FL_PAGE_FILES})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${FL_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${FL_SITE_DIR}/${name}
    DEPENDS ${file})
  list(APPEND FL_SITE_PAGE_OUTPUTS ${FL_SITE_DIR}/${name})
endforeach()
# The installed page's icon, the program's own (tools/make_icon.sh).
set(FL_SITE_ICON ${PROJECT_SOURCE_DIR}/docs/icons/fractal-landscape-192.png)
add_custom_command(OUTPUT ${FL_SITE_DIR}/fractal-landscape-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_SITE_ICON} ${FL_SITE_DIR}/fractal-landscape-192.png
  DEPENDS ${FL_SITE_ICON})
list(APPEND FL_SITE_PAGE_OUTPUTS ${FL_SITE_DIR}/fractal-landscape-192.png)
add_custom_target(site-page ALL DEPENDS ${FL_SITE_PAGE_OUTPUTS})
# Last, once every file is there: the service worker, named for this build's
# files, and the compressed copies that tools/serve.py sends.
find_program(FL_GZIP gzip REQUIRED)
find_program(FL_BROTLI brotli REQUIRED)
set(FL_SITE_FINISH ${PROJECT_SOURCE_DIR}/src/platform/web/finish_site.cmake)
set(FL_SITE_SW ${PROJECT_SOURCE_DIR}/src/platform/web/sw.js.in)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site-finished.stamp
  COMMAND ${CMAKE_COMMAND} -DSITE=${FL_SITE_DIR} -DTEMPLATE=${FL_SITE_SW}
          -DGZIP=${FL_GZIP} -DBROTLI=${FL_BROTLI} -P ${FL_SITE_FINISH}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site-finished.stamp
  DEPENDS fractal-landscape ${FL_SITE_PAGE_OUTPUTS} ${FL_SITE_FINISH} ${FL_SITE_SW}
  VERBATIM)
add_custom_target(site ALL DEPENDS ${CMAKE_BINARY_DIR}/site-finished.stamp)
# A palette the page has not got is named by itself, with those it has.
target_compile_definitions(fl_app PRIVATE FL_BUILT_IN_PALETTES)

# The GIF encoder of the page's recordings (gifenc), installed by npm from
# the lock in src/platform/web/npm, as pinned there, and copied into the site
# with its licence.
find_program(FL_NPM npm REQUIRED)
set(FL_PAGE_NPM ${CMAKE_BINARY_DIR}/page-npm)
set(FL_PAGE_NPM_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/web/npm)
add_custom_command(
  OUTPUT ${FL_SITE_DIR}/gifenc.esm.js ${FL_SITE_DIR}/gifenc-LICENSE.md
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FL_PAGE_NPM}
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM_SOURCE}/package.json ${FL_PAGE_NPM_SOURCE}/package-lock.json
          ${FL_PAGE_NPM}
  COMMAND ${FL_NPM} ci --prefix ${FL_PAGE_NPM} --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM}/node_modules/gifenc/dist/gifenc.esm.js ${FL_SITE_DIR}/gifenc.esm.js
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM}/node_modules/gifenc/LICENSE.md ${FL_SITE_DIR}/gifenc-LICENSE.md
  DEPENDS ${FL_PAGE_NPM_SOURCE}/package.json ${FL_PAGE_NPM_SOURCE}/package-lock.json
  VERBATIM)
add_custom_target(site-gif-encoder ALL DEPENDS ${FL_SITE_DIR}/gifenc.esm.js ${FL_SITE_DIR}/gifenc-LICENSE.md)
