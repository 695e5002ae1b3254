# A file added or removed under a source glob does not by itself make moc run again, and the
# build then fails to link the new Q_OBJECT class. When a target's list of sources changes,
# drop its autogen stamp so that the next build runs moc over the new list.
function(vantorel_rerun_moc_when_sources_change target sources)
    string(REPLACE ";" "\n" source_list "${sources}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-sources.txt)
    if(EXISTS ${list_file})
        file(READ ${list_file} previous_list)
        if(NOT previous_list STREQUAL source_list)
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        endif()
    endif()
    file(WRITE ${list_file} "${source_list}")
endfunction()
