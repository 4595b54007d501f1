# Instrumented builds. ZEPHA_SANITIZE builds everything for AddressSanitizer and
# UndefinedBehaviorSanitizer so that the whole suite runs under them; ZEPHA_FUZZ (Clang only)
# adds libFuzzer's coverage to the same instrumentation and builds the fuzz targets.
option(ZEPHA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEPHA_FUZZ "Build the libFuzzer targets (needs Clang)" OFF)

if(ZEPHA_SANITIZE OR ZEPHA_FUZZ)
    # float-cast-overflow is named because GCC leaves it out of "undefined"; a real that does
    # not fit the integer it is converted to is exactly what bad input produces.
    set(zepha_sanitizers address,undefined,float-cast-overflow)
    add_compile_options(-fsanitize=${zepha_sanitizers} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${zepha_sanitizers} -fno-sanitize-recover=all)
endif()

if(ZEPHA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZEPHA_FUZZ needs Clang (libFuzzer): configure with "
                            "-DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
