# The site: the page, the program's .js and .wasm, and the palettes inside
# the .wasm, all in build-web/site; nothing is fetched from elsewhere.
set(FL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(FL_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set_target_properties(fractal-landscape PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FL_SITE_DIR})
# The calls that the page's speed measurement times (?bench, tests/web/bench.mjs).
target_sources(fractal-landscape PRIVATE ${PROJECT_SOURCE_DIR}/bench/web/page_bench.cpp)
file(GLOB FL_SITE_PALETTES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/MAPS/*.MAP)
file(GLOB FL_PAGE_FILES CONFIGURE_DEPENDS ${FL_PAGE_DIR}/*)
# page.js goes into the site with the first frame, made small (below).
list(REMOVE_ITEM FL_PAGE_FILES ${FL_PAGE_DIR}/page.js)
# What every link of the page's program takes.
set(FL_PAGE_LINK_OPTIONS
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # The page lists the palettes that are there, the files of its MAPS.
  -sEXPORTED_RUNTIME_METHODS=[FS]
  --js-library ${PROJECT_SOURCE_DIR}/src/platform/web/page_library.js
  # The palettes as files of the program's own file system, found by the
  # same case-insensitive lookup as on disk.
  --embed-file ${PROJECT_SOURCE_DIR}/MAPS@/MAPS)
# The driver blocks (prompts, retraces, delays); ASYNCIFY turns each wait
# into a return to the browser and a resumption afterwards.  It instruments
# only the functions that can be on the stack during a wait, found in the
# program as linked without it (wait_graph.py): every other function, the
# painting among them, runs as compiled.  The invoke_* trampolines' dynCall_*
# pass the waits of the calls that may throw through.
add_executable(fractal-landscape-unwaited src/app/web_main.cpp ${PROJECT_SOURCE_DIR}/bench/web/page_bench.cpp)
target_link_libraries(fractal-landscape-unwaited PRIVATE fl_app fl_options)
target_link_options(fractal-landscape-unwaited PRIVATE ${FL_PAGE_LINK_OPTIONS} --profiling-funcs)
set_target_properties(fractal-landscape-unwaited PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unwaited)
find_program(FL_WASM_DIS wasm-dis REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FL_ASYNCIFY_ONLY ${CMAKE_BINARY_DIR}/asyncify_only.json)
add_custom_command(OUTPUT ${FL_ASYNCIFY_ONLY}
  COMMAND ${FL_WASM_DIS} ${CMAKE_BINARY_DIR}/unwaited/fractal-landscape-unwaited.wasm
          -o ${CMAKE_BINARY_DIR}/unwaited/program.wat
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/src/platform/web/wait_graph.py
          ${CMAKE_BINARY_DIR}/unwaited/program.wat ${FL_ASYNCIFY_ONLY}
  DEPENDS fractal-landscape-unwaited ${PROJECT_SOURCE_DIR}/src/platform/web/wait_graph.py
  VERBATIM)
add_custom_target(asyncify-only DEPENDS ${FL_ASYNCIFY_ONLY})
add_dependencies(fractal-landscape asyncify-only)
target_link_options(fractal-landscape PRIVATE
  ${FL_PAGE_LINK_OPTIONS}
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IMPORTS=[fl_page_wait,fl_page_run_ended]
  -sASYNCIFY_ONLY=@${FL_ASYNCIFY_ONLY})
set_property(TARGET fractal-landscape APPEND PROPERTY LINK_DEPENDS ${FL_ASYNCIFY_ONLY}
  ${PROJECT_SOURCE_DIR}/src/platform/web/page_library.js ${FL_SITE_PALETTES})
set_property(TARGET fractal-landscape-unwaited APPEND PROPERTY LINK_DEPENDS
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
# What the page takes from npm, as pinned by the lock in
# src/platform/web/npm: the GIF encoder of its recordings (gifenc), copied
# into the site with its licence, and the minifier of its script (terser).
find_program(FL_NPM npm REQUIRED)
find_program(FL_NODE node REQUIRED)
set(FL_PAGE_NPM ${CMAKE_BINARY_DIR}/page-npm)
set(FL_PAGE_NPM_SOURCE ${PROJECT_SOURCE_DIR}/src/platform/web/npm)
set(FL_PAGE_NPM_INSTALLED ${FL_PAGE_NPM}/node_modules/.package-lock.json)
add_custom_command(
  OUTPUT ${FL_PAGE_NPM_INSTALLED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FL_PAGE_NPM}
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM_SOURCE}/package.json ${FL_PAGE_NPM_SOURCE}/package-lock.json
          ${FL_PAGE_NPM}
  COMMAND ${FL_NPM} ci --prefix ${FL_PAGE_NPM} --no-audit --no-fund --loglevel=error
  DEPENDS ${FL_PAGE_NPM_SOURCE}/package.json ${FL_PAGE_NPM_SOURCE}/package-lock.json
  VERBATIM)
add_custom_target(page-npm DEPENDS ${FL_PAGE_NPM_INSTALLED})
# The program's script as emcc writes it, made smaller: its functions' own
# names shortened (the names it shares with page.js, its globals, stay).
set(FL_TERSER ${FL_PAGE_NPM}/node_modules/terser/bin/terser)
add_dependencies(fractal-landscape page-npm)
add_custom_command(TARGET fractal-landscape POST_BUILD
  COMMAND ${FL_NODE} ${FL_TERSER} ${FL_SITE_DIR}/fractal-landscape.js --compress --mangle --ecma 2020
          --output ${FL_SITE_DIR}/fractal-landscape.js
  VERBATIM)
add_custom_command(
  OUTPUT ${FL_SITE_DIR}/gifenc.esm.js ${FL_SITE_DIR}/gifenc-LICENSE.md
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM}/node_modules/gifenc/dist/gifenc.esm.js ${FL_SITE_DIR}/gifenc.esm.js
  COMMAND ${CMAKE_COMMAND} -E copy ${FL_PAGE_NPM}/node_modules/gifenc/LICENSE.md ${FL_SITE_DIR}/gifenc-LICENSE.md
  DEPENDS ${FL_PAGE_NPM_INSTALLED}
  VERBATIM)
# The page's script: the text screen's first frame, drawn from the console
# font the program draws with, then page.js, minified.
set(FL_FIRST_FRAME ${CMAKE_BINARY_DIR}/first_frame.js)
add_custom_command(
  OUTPUT ${FL_FIRST_FRAME}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/src/platform/web/first_frame.py ${FL_CONSOLE_FONT}
          ${FL_PAGE_DIR}/index.html ${FL_FIRST_FRAME}
  DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/first_frame.py ${FL_PAGE_DIR}/index.html ${FL_CONSOLE_FONT}
  VERBATIM)
add_custom_command(
  OUTPUT ${FL_SITE_DIR}/page.js
  COMMAND ${FL_NODE} ${FL_TERSER} ${FL_FIRST_FRAME} ${FL_PAGE_DIR}/page.js
          --compress --mangle --ecma 2020 --output ${FL_SITE_DIR}/page.js
  DEPENDS ${FL_FIRST_FRAME} ${FL_PAGE_DIR}/page.js ${FL_PAGE_NPM_INSTALLED}
  VERBATIM)
list(APPEND FL_SITE_PAGE_OUTPUTS ${FL_SITE_DIR}/page.js ${FL_SITE_DIR}/gifenc.esm.js ${FL_SITE_DIR}/gifenc-LICENSE.md)
# Last, once every file is there: the service worker, named for this build's
# files, and the compressed copies that tools/serve.py sends.  The one target
# that makes the files, so that no step of theirs runs twice at once.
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
add_dependencies(site page-npm)
# A palette the page has not got is named by itself, with those it has.
target_compile_definitions(fl_app PRIVATE FL_BUILT_IN_PALETTES)

