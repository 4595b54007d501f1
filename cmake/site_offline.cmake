# Writes the site's service worker, SITE/sw.js: the worker's code (WORKER) after the list of the
# site's files with the SHA-256 of each, and the name of the cache that keeps them, made of the
# project's VERSION and a digest of that list, so that a build whose files differ in any byte
# has a cache of its own.
#
#     cmake -DSITE=folder -DVERSION=1.0.0 -DWORKER=service_worker.js -P site_offline.cmake
#
# Every file of the site is kept but the worker itself and the source's tarball, which the help
# links to as a download.
cmake_minimum_required(VERSION 3.16)
foreach(variable SITE VERSION WORKER)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "site_offline.cmake: -D${variable}=... is needed")
    endif()
endforeach()
get_filename_component(SITE "${SITE}" ABSOLUTE)
file(GLOB_RECURSE names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names sw.js zepha-source.tar.gz)
list(SORT names)
if(NOT "index.html" IN_LIST names)
    message(FATAL_ERROR "site_offline.cmake: ${SITE} has no index.html")
endif()
set(listed "")
set(entries "")
foreach(name IN LISTS names)
    file(SHA256 ${SITE}/${name} digest)
    string(APPEND listed "${name} ${digest}\n")
    string(APPEND entries "        \"${name}\": \"${digest}\",\n")
endforeach()
string(SHA256 whole "${listed}")
string(SUBSTRING "${whole}" 0 16 whole)
file(READ ${WORKER} code)
set(text "self.zephaSite = {\n    version: \"${VERSION}\",\n    cache: \"zepha-${VERSION}-${whole}\",\n    files: {\n${entries}    },\n};\n${code}")
set(old "")
if(EXISTS ${SITE}/sw.js)
    file(READ ${SITE}/sw.js old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${SITE}/sw.js "${text}")
endif()
