# Debug information stays in .dwo files beside the objects instead of being copied into every
# linked binary; the test executables would otherwise carry ~100 MB each.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

function(tovrela_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(TOVRELA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
