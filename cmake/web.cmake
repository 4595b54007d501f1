# The web build (ZEPHA_WEB): the platform, the program and the page's host compiled by emscripten.
# It has no window, no PNG output and no GoogleTest; the page is tested in a browser instead.
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "ZEPHA_WEB needs emscripten: configure with "
                        "emcmake cmake -S . -B build-web -DZEPHA_WEB=ON -DZEPHA_SDL=OFF")
endif()
if(ZEPHA_SDL)
    message(STATUS "ZEPHA_WEB: the SDL2 window host is not built for the web")
    set(ZEPHA_SDL OFF CACHE BOOL "Build the SDL2 window host" FORCE)
endif()

# Every end of the program is a thrown ProgramExit, and emscripten catches nothing unless every
# object that a throw passes through was compiled for it.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# emscripten's JavaScript optimiser needs acorn, which Debian keeps in its shared Node.js folder
# rather than where Node looks by default: each executable's link sets NODE_PATH to it.
find_path(ZEPHA_NODE_MODULES NAMES acorn/package.json
          PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZEPHA_NODE_MODULES)
    message(FATAL_ERROR "emscripten's optimiser needs the Node.js module acorn (Debian: node-acorn)")
endif()

# memset and memcpy as single instructions of bulk memory, which every browser the page runs in
# has: as a loop of the older instruction set, clearing the page's run record (a 256 KiB block
# every 4,096 collisions) took a twentieth of a run as fast as possible.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
