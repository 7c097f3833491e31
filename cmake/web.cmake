# The browser build (configured with emcmake): the game's libraries on the
# web platform, one program for the page, nothing else; this file sets its
# flags. FreeType comes from its own emcmake build (./web makes it); SDL,
# libpng and the test tools are not part of it.
option(SKELETON_WEB_SIMD "Compile for WebAssembly SIMD (the wall columns' SSE2 rows through emscripten's SSE2 headers)" ON)

find_package(Freetype REQUIRED)
# Truncating conversions as single instructions (every browser with
# WebAssembly SIMD has them): without, each double-to-int conversion of the
# wall columns' inner loop becomes a range test and a branch.
target_compile_options(skeleton_flags INTERFACE -mnontrapping-fptoint)
# memset and memcpy as single instructions: the frame is cleared every turn.
target_compile_options(skeleton_flags INTERFACE -mbulk-memory -flto)
target_link_options(skeleton_flags INTERFACE -flto)
if(SKELETON_WEB_SIMD)
  target_compile_options(skeleton_flags INTERFACE -msimd128 -msse2
    "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/web/sse2.h")
endif()
