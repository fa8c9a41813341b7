# Precompiled headers, with Clang. Most of a build's time went into parsing the same standard and
# Qt headers for every source again; a target with many sources now parses them once
# (cmake/precompiled/). GCC's precompiled header is an image of its whole heap, a few hundred
# megabytes that every source maps and touches; with it the build took half as long again, so
# other compilers build without.
function(tovik_precompile target set)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_precompile_headers(${target} PRIVATE
            "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/precompiled/${set}.h>")
    endif()
endfunction()

# A target built like <host> (it links the host and nothing that changes how its own sources
# compile) reuses the host's precompiled headers. The compiler refuses a precompiled header made
# with other flags, so a target that is not built like it fails to build.
function(tovik_precompile_like target host)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()
