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

# memset and memcpy as single instructions of bulk memory, which every browser the page runs in
# has: as a loop of the older instruction set, clearing the page's run record (a 256 KiB block
# every 4,096 collisions) took a twentieth of a run as fast as possible.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
