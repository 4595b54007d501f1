# Read by cpack before it packs anything (CPACK_PROJECT_CONFIG_FILE). A package names its home
# page, the address of its screenshot and its maintainer, so cpack refuses one while any of them
# is a placeholder: an address on a host reserved for examples and tests (localhost, example.com,
# .example, .invalid, .test, .local, 127.x) or not an http(s) address, a maintainer that is not
# "Name <user@host.domain>" on such a host. ZEPHA_ALLOW_PLACEHOLDERS=1 in the environment packs
# them anyway, with a warning (the suite's packaging test, which is never published).

# Whether HOST is one of the names reserved for examples, tests and this machine.
function(zepha_placeholder_host host out)
    string(TOLOWER "${host}" host)
    if(host STREQUAL "" OR host MATCHES "^(localhost|example\\.(com|net|org))$"
       OR host MATCHES "\\.(localhost|example|invalid|test|local)$"
       OR host MATCHES "(^|\\.)example\\.(com|net|org)$" OR host MATCHES "^127\\."
       OR NOT host MATCHES "\\.")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(zepha_placeholders)
foreach(setting IN ITEMS "ZEPHA_HOMEPAGE_URL|CPACK_DEBIAN_PACKAGE_HOMEPAGE"
                         "ZEPHA_SCREENSHOT_BASE_URL|CPACK_ZEPHA_SCREENSHOT_BASE_URL")
    string(REPLACE "|" ";" setting "${setting}")
    list(GET setting 0 name)
    list(GET setting 1 variable)
    set(value "${${variable}}")
    set(placeholder TRUE)
    if(value MATCHES "^https?://([^/:@ ]+)(:[0-9]+)?(/[^ ]*)?$")
        zepha_placeholder_host("${CMAKE_MATCH_1}" placeholder)
    endif()
    if(placeholder)
        list(APPEND zepha_placeholders "${name} '${value}'")
    endif()
endforeach()
set(placeholder TRUE)
if(CPACK_PACKAGE_CONTACT MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@([^<>@ ]+)>$")
    zepha_placeholder_host("${CMAKE_MATCH_1}" placeholder)
endif()
if(placeholder)
    list(APPEND zepha_placeholders "ZEPHA_PACKAGE_MAINTAINER '${CPACK_PACKAGE_CONTACT}'")
endif()

if(zepha_placeholders)
    list(JOIN zepha_placeholders ", " zepha_placeholders)
    if("$ENV{ZEPHA_ALLOW_PLACEHOLDERS}" STREQUAL "1")
        message(WARNING "packing placeholders as asked (ZEPHA_ALLOW_PLACEHOLDERS=1): "
                        "${zepha_placeholders}")
    else()
        message(FATAL_ERROR
                "zepha: placeholder package settings: ${zepha_placeholders}; set them with "
                "cmake -DNAME=value (dist/README.md), or ZEPHA_ALLOW_PLACEHOLDERS=1 to pack "
                "them anyway")
    endif()
endif()
