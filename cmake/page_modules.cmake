# The page's ES modules (hosts/web/page, lab, words) gathered in one folder beside protocol.js,
# which the protocol tool (hosts/web/page_protocol_main.cpp) writes from page_protocol.h: the
# modules import it as ../protocol.js, in the web build's bundles and in the tests alike.

set(ZEPHA_PAGE_MODULE_FOLDERS page lab words)

# zepha_page_modules(TARGET FOLDER TOOL): TARGET makes FOLDER hold the modules and the
# protocol.js that the executable target TOOL writes.
function(zepha_page_modules target folder tool)
    set(web ${PROJECT_SOURCE_DIR}/hosts/web)
    # Node.js takes the folder's .js files as ES modules, as the browser and esbuild do.
    file(MAKE_DIRECTORY ${folder})
    file(WRITE ${folder}/package.json "{ \"type\": \"module\" }\n")
    set(outputs ${folder}/protocol.js)
    set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                 COMMAND ${tool} ${folder}/protocol.js)
    set(sources)
    foreach(part IN LISTS ZEPHA_PAGE_MODULE_FOLDERS)
        file(GLOB modules CONFIGURE_DEPENDS ${web}/${part}/*.js)
        foreach(module IN LISTS modules)
            get_filename_component(name ${module} NAME)
            list(APPEND outputs ${folder}/${part}/${name})
            list(APPEND sources ${module})
        endforeach()
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${part})
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${modules} ${folder}/${part})
    endforeach()
    add_custom_command(
        OUTPUT ${outputs}
        ${commands}
        DEPENDS ${tool} ${sources}
        COMMENT "Gathering the page's modules and their protocol"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${outputs})
    set_property(TARGET ${target} PROPERTY ZEPHA_MODULE_FILES ${outputs})
endfunction()
